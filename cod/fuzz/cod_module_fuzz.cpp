// Any bytes as a .cod file: whatever the reader gives back holds only what
// it promises, and it never reads outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cod/cod_module.h"

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds that define NDEBUG.
void Require(bool holds) {
    if (!holds) std::abort();
}

bool IsPrintableAscii(std::string_view text) {
    for (char ch : text) {
        // Bytes from 0x80 up fail either way: where char is signed they are negative and below
        // 0x20, elsewhere they are above 0x7E.
        if (ch < 0x20 || ch > 0x7E) return false;
    }
    return true;
}

void RequireWellFormed(const CodModuleName& entry) {
    // Only the name has to be non-empty; an empty version passes the check below.
    Require(!entry.name.empty());
    Require(IsPrintableAscii(entry.name) && IsPrintableAscii(entry.version));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const CodContents contents = ReadCodContents(file);
    if (const auto* module = std::get_if<CodModule>(&contents)) {
        Require(file.starts_with(std::string_view("\xDE\xC0\xFF\xFF", 4)));
        RequireWellFormed(module->own);
        Require(module->imports.size() < 255);
        for (const CodModuleName& import : module->imports) RequireWellFormed(import);
    } else if (std::holds_alternative<CodSiblingArchive>(contents)) {
        Require(file.starts_with("PK\x03\x04"));
    } else {
        // std::get throws if the contents hold yet another alternative, and the uncaught exception
        // ends the run like a failed check.
        const auto& refusal = std::get<UnreadableCod>(contents);
        Require(!refusal.In(platform::Language::Chinese).empty() && !refusal.In(platform::Language::English).empty());
    }
    return 0;
}
