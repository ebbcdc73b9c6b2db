// The request's file specs: which members it asks for.
#pragma once

#include <span>
#include <string_view>

namespace unzdll {

// Matches a whole member path against a spec, ASCII letters in any case:
// '*' stands for any run of bytes ('/' included), '?' for one character. A
// spec ending in ".*" also matches names without an extension, as on
// Windows, so "*.*" matches every name.
bool MatchesFileSpec(std::string_view spec, std::string_view name);

// No specs at all ask for every member.
bool MatchesAnyFileSpec(std::span<const std::string_view> specs, std::string_view name);

}  // namespace unzdll
