#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cod/cod_module.h"
#include "tests/support/bytes.h"

namespace testing_support {

// A module as the tests want it. The writer lays it out as the device
// does: the 0x2C-byte header, the code segment, the data segment (its
// 0x34-byte header, the class, name and version offset tables, then the
// strings) and a trailer that no reader looks at.
struct CodLayout {
    CodModuleName own = {"Demo", "1.0"};
    std::vector<CodModuleName> imports = {{"net_rim_cldc", "4.5.0"}};
    uint32_t timestamp = 1300000000;
    uint16_t codeSize = 24;
    uint8_t classCount = 1;
    size_t trailerSize = 8;
};

std::string MakeCod(const CodLayout& layout);

// Positions in a module made by MakeCod, read from its own header, so that
// a test can spoil one field.
inline constexpr size_t kCodCodeSizeAt = 0x26;
inline constexpr size_t kCodDataSizeAt = 0x28;
size_t CodDataStart(const std::string& cod);
size_t CodNameOffsetAt(const std::string& cod, size_t entry);
size_t CodVersionOffsetAt(const std::string& cod, size_t entry);


}  // namespace testing_support
