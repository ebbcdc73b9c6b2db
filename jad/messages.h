// The texts that Generate and its stages show, each in this one place, for
// the code and its tests alike. Each text is one entry of the list: its
// name, its Chinese and its English.
#pragma once

#include "platform/language.h"

// A line break or another control byte in the description or the vendor
// would start an attribute of its own in the descriptor, hence
// kControlCharacters. kSucceededFormat takes the folder in place of %s. The
// unzip library's three steps (kNotInitialized, kFilesNotAdded,
// kCannotFinalize) speak English in both languages. The last four are
// jadgen's notes on what --from-cod could not take from the modules.
#define MOLTRAVIK_GENERATE_MESSAGES(TEXT)                                                                  \
    TEXT(kNoCodFiles, "这个文件夹下没有cod文件，请选择正确目录！",                                        \
         "There are no cod files in this folder. Please choose the right folder!")                       \
    TEXT(kFormIncomplete, "请填写软件信息完整后再生成jad文件！",                                          \
         "Please fill in all of the software's details before generating the jad file!")                 \
    TEXT(kBadVersion, "版本号格式不正确，请确认版本号格式形如：xx.xx，其中x只能为数字！",                \
         "The version number is not in the right form. It must look like xx.xx, where each x is a digit!") \
    TEXT(kControlCharacters, "软件描述和厂商名称中不能含有换行符等控制字符！",                            \
         "The description and the vendor name must not contain line breaks or other control characters!") \
    TEXT(kCreateFailed, "创建jad文件失败！", "Could not create the jad file!")                             \
    TEXT(kWriteFailed, "写入jad文件失败！", "Could not write the jad file!")                               \
    TEXT(kReadFailed, "读取cod文件失败！", "Could not read the cod file!")                                 \
    TEXT(kSucceededFormat, "在文件夹【%s】下生成jad文件成功", "The jad file was generated in folder 【%s】") \
    TEXT(kNotInitialized, "Must be initialized", "Must be initialized")                                    \
    TEXT(kFilesNotAdded, "Files not added", "Files not added")                                             \
    TEXT(kCannotFinalize, "Cannot finalize", "Cannot finalize")                                           \
    TEXT(kNoReadableModule, "列出的文件都不是可读的模块：软件名称、版本号和依赖保持不变",                 \
         "no listed file is a readable module: the name, version and dependencies stay as they are")     \
    TEXT(kBaseModuleUnreadable, "主模块无法读取：软件名称、版本号和创建时间保持不变",                     \
         "the base module cannot be read: the name, version and creation time stay as they are")         \
    TEXT(kModuleNameUnusable, "模块自己的名称“%s”不能用作文件名：软件名称仍为“%s”",                       \
         "the module's own name \"%s\" cannot name a file: the name stays \"%s\"")                       \
    TEXT(kModuleVersionUnusable, "模块自己的版本号“%s”未通过版本号检查：版本号仍为“%s”",                  \
         "the module's own version \"%s\" does not pass the version check: the version stays \"%s\"")

namespace messages {

#define MOLTRAVIK_DEFINE_TEXT(name, chinese, english) inline constexpr platform::Text name = {chinese, english};
MOLTRAVIK_GENERATE_MESSAGES(MOLTRAVIK_DEFINE_TEXT)
#undef MOLTRAVIK_DEFINE_TEXT

}  // namespace messages
