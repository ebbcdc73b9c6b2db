#pragma once

#include <filesystem>
#include <string>

// The dialog's messages, as the tests expect to see them.
namespace testing_support::messages {

inline constexpr const char* kNoCodFiles = "这个文件夹下没有cod文件，请选择正确目录！";
inline constexpr const char* kFormIncomplete = "请填写软件信息完整后再生成jad文件！";
inline constexpr const char* kBadVersion = "版本号格式不正确，请确认版本号格式形如：xx.xx，其中x只能为数字！";
inline constexpr const char* kCreateFailed = "创建jad文件失败！";
inline constexpr const char* kWriteFailed = "写入jad文件失败！";
inline constexpr const char* kReadFailed = "读取cod文件失败！";

inline std::string Success(const std::string& folder) { return "在文件夹【" + folder + "】下生成jad文件成功"; }

}  // namespace testing_support::messages
