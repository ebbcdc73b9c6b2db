// The request's file patterns: which members it asks for.
#pragma once

#include <span>
#include <string_view>

namespace unzdll {

// Matches a whole member path against a pattern, ASCII letters in any case:
// '*' stands for any run of bytes ('/' included), '?' for one character. A
// pattern ending in ".*" also matches names without an extension, as on
// Windows, so "*.*" matches every name.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// No patterns at all ask for every member.
bool MatchesAnyFilePattern(std::span<const std::string_view> patterns, std::string_view name);

}  // namespace unzdll
