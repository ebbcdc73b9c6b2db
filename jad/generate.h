// The Generate command's own pieces. The command itself is
// CGeneratorDlg::OnOK.
#pragma once

#include <cstdint>

#include "platform/cstring.h"

// A lone .cod larger than this is an archive of sibling .cod files.
constexpr uint32_t COD_ARCHIVE_THRESHOLD = 120000;

// What a failed size probe yields, after its message.
constexpr uint32_t kSizeProbeFailed = 0xFFFFFFFF;

// A .cod file's size; on failure shows "读取cod文件失败！" and returns
// kSizeProbeFailed, which callers use as a size.
uint32_t GetCodFileSize(CString path);

// Whether a message is the one that Generate shows once the descriptor is
// written.
bool IsGenerateSuccess(const CString& message);
