// What a .cod file says about itself: a module's own name, version and
// build time with the modules it imports, or that it is a packed sibling
// archive. Nothing in the file is trusted: every offset and count is
// checked against the bytes that are really there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

struct UnreadableCod {
    std::string reason;
};

using CodContents = std::variant<CodModule, CodSiblingArchive, UnreadableCod>;

// Reads the whole file's bytes.
CodContents ReadCodContents(std::string_view fileBytes);
