#include "unzdll/file_pattern.h"

#include <algorithm>

namespace unzdll {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// On a mismatch only the last '*' need swallow one more character and retry:
// whatever an earlier star could take, the later one can too. No recursion,
// so no long name or pattern can exhaust the stack.
bool MatchesWildcards(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            ++n;
            while (n < name.size() && IsUtf8Continuation(name[n])) ++n;
        } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            do ++starN;
            while (starN < name.size() && IsUtf8Continuation(name[starN]));
            p = starP + 1;
            n = starN;
        } else {
            return false;
        }
    }
    return std::all_of(pattern.begin() + static_cast<std::ptrdiff_t>(p), pattern.end(), [](char c) { return c == '*'; });
}

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
    if (MatchesWildcards(pattern, name)) return true;
    return pattern.ends_with(".*") && MatchesWildcards(pattern.substr(0, pattern.size() - 2), name);
}

bool MatchesAnyFilePattern(std::span<const std::string_view> patterns, std::string_view name) {
    return patterns.empty() ||
           std::any_of(patterns.begin(), patterns.end(), [&](std::string_view pattern) { return MatchesFilePattern(pattern, name); });
}

}  // namespace unzdll
