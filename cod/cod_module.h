// What a .cod file says about itself: a module's own name, version and
// build time with the modules it imports, or that it is a packed sibling
// archive. Nothing in the file is trusted: every offset and count is
// checked against the bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/language.h"

struct CodModuleName {
    std::string name;
    std::string version;
    friend bool operator==(const CodModuleName&, const CodModuleName&) = default;
};

struct CodModule {
    CodModuleName own;
    uint32_t timestamp = 0;  // Unix seconds
    // The modules it was built against, in the module's own order.
    std::vector<CodModuleName> imports;
};

// A stored zip of name.cod, name-1.cod, ... in one .cod file.
struct CodSiblingArchive {};

// Why a file is not a readable module, in both languages. A reason about one
// entry of the module-name or module-version table names the entry in place
// of its %s.
struct UnreadableCod {
    enum class Table { None, Names, Versions };
    platform::Text reason = {"", ""};
    Table table = Table::None;
    size_t entry = 0;

    std::string In(platform::Language language) const;
};

// What the reader says when the file's bytes could not be had at all.
inline constexpr platform::Text kCodCannotBeRead = {"无法读取", "it cannot be read"};

using CodContents = std::variant<CodModule, CodSiblingArchive, UnreadableCod>;

// Reads the whole file's bytes.
CodContents ReadCodContents(std::string_view fileBytes);
