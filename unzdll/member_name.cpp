/*
 * Decides whether an archive member's name may be written under the target folder, splits accepted
 * names into path components, and makes names fit for messages. CheckMemberName and
 * SplitMemberPath share one splitter, so a name is judged on the same components it is later split
 * into. The first rule a name breaks decides the text returned. The quoting functions all go
 * through PrintableName, so control bytes are escaped and long names cut.
 */
#include "unzdll/member_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cod/windows_names.h"

namespace unzdll {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Components split on both separators, empty ones kept: the checks look at
// each as Windows would.
std::vector<std::string_view> AllComponents(std::string_view name) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // Runs one step past the last character to push the final component too: "dir/" gives "dir"
    // and "". The result therefore holds at least one component, which back() in CheckMemberName
    // relies on.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            components.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

}  // namespace

std::optional<std::string> CheckMemberName(std::string_view name, bool windowsRules) {
    if (name.empty()) return "its name is empty";
    if (name.find('\0') != std::string_view::npos) return "its name holds a NUL byte, which would cut it short";
    // The empty check above makes name[0] valid.
    if (IsSeparator(name[0])) return "its name is an absolute path";
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return "its name starts with a drive letter";
    const std::vector<std::string_view> components = AllComponents(name);
    // Whole components are compared, so "..a" passes, while "a/.." is refused although it would
    // end inside the target.
    if (std::find(components.begin(), components.end(), "..") != components.end()) {
        return "its name climbs out of the target folder through \"..\"";
    }
    if (windowsRules) {
        // The last component of a folder entry is the empty one after its '/'.
        const std::size_t checked = components.size() - (components.back().empty() ? 1 : 0);
        // Only a trailing empty component is left out; the one inside "a//b" is still checked.
        for (std::size_t i = 0; i < checked; ++i) {
            if (std::optional<std::string> problem = WindowsComponentProblem(components[i])) {
                return "its name's component " + QuotedName(components[i]) + " " + *problem;
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> SplitMemberPath(std::string_view name) {
    std::vector<std::string_view> components = AllComponents(name);
    // "dir/" and "dir" give the same list, so only the name itself tells a folder entry apart.
    std::erase(components, std::string_view{});
    return components;
}

std::string PrintableName(std::string_view name) {
    constexpr std::size_t kShown = 200;
    // Counts bytes, not characters. With a three-byte character at 198 to 200, the cut starts at
    // 200, inside it, and moves back to 198.
    std::size_t cut = std::min(name.size(), kShown);
    // Cut at a character boundary, so a UTF-8 name shows whole characters.
    while (cut < name.size() && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    std::string shown;
    for (char c : name.substr(0, cut)) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, the x, two digits and the closing NUL.
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
            shown += escaped.data();
        } else {
            shown += c;
        }
    }
    // The limit applies before escaping: 200 control bytes still print as 800 characters.
    if (cut < name.size()) shown += "...";
    return shown;
}

std::string QuotedName(std::string_view name) {
    std::string quoted = "\"";
    quoted += PrintableName(name);
    quoted += '"';
    return quoted;
}

std::string QuotedPath(std::span<const std::string_view> components) {
    std::string joined;
    for (std::string_view component : components) {
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    return QuotedName(joined);
}

}  // namespace unzdll
