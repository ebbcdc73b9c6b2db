// The size probe: a listed .cod file's size for its size line.
#pragma once

#include <cstdint>
#include <optional>

#include "jad/generate_sink.h"
#include "platform/services.h"

// The size of the file `name` in the folder; nullopt after showing
// "读取cod文件失败！" when it is no regular file that can be opened (gone,
// a dangling link, a FIFO, held by another program), or when its size does
// not fit the 32 bits of the size line.
std::optional<uint32_t> GetCodFileSize(platform::Services& services, platform::FolderHandle folder,
                                       const CString& name, GenerateSink& sink);
