#include "unzdll/member_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace unzdll {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// Components split on both separators, empty ones kept: the checks look at
// each as Windows would.
std::vector<std::string_view> AllComponents(std::string_view name) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            components.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

// Windows opens a device for these names in any folder, whatever the case or
// extension, and ignores spaces before the extension. The superscript digits
// count as digits there.
bool IsWindowsDeviceName(std::string_view component) {
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::any_of(kDevices.begin(), kDevices.end(),
                    [&](std::string_view device) { return EqualsIgnoringAsciiCase(stem, device); })) {
        return true;
    }
    if (stem.size() < 4) return false;
    const std::string_view prefix = stem.substr(0, 3);
    if (!EqualsIgnoringAsciiCase(prefix, "COM") && !EqualsIgnoringAsciiCase(prefix, "LPT")) return false;
    const std::string_view digit = stem.substr(3);
    static constexpr std::array<std::string_view, 3> kSuperscripts{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') ||
           std::find(kSuperscripts.begin(), kSuperscripts.end(), digit) != kSuperscripts.end();
}

std::optional<std::string> CheckWindowsComponent(std::string_view component) {
    constexpr std::string_view kForbidden = "<>\"|?*";
    for (char c : component) {
        if (static_cast<unsigned char>(c) < 0x20) return "its name holds a control character, which Windows does not allow";
        if (c == ':') return "its name holds a ':', which Windows reads as a drive or a data stream";
        if (kForbidden.find(c) != std::string_view::npos) {
            return std::string("its name holds a '") + c + "', which Windows does not allow";
        }
    }
    if (IsWindowsDeviceName(component)) {
        return "its name uses " + QuotedName(component) + ", a device name on Windows";
    }
    if (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        return "a component of its name ends in a dot or a space, which Windows drops, so it would reach another file";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckMemberName(std::string_view name, bool windowsRules) {
    if (name.empty()) return "its name is empty";
    if (name.find('\0') != std::string_view::npos) return "its name holds a NUL byte, which would cut it short";
    if (IsSeparator(name[0])) return "its name is an absolute path";
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return "its name starts with a drive letter";
    const std::vector<std::string_view> components = AllComponents(name);
    if (std::find(components.begin(), components.end(), "..") != components.end()) {
        return "its name climbs out of the target folder through \"..\"";
    }
    if (windowsRules) {
        // The last component of a folder entry is the empty one after its '/'.
        const std::size_t checked = components.size() - (components.back().empty() ? 1 : 0);
        for (std::size_t i = 0; i < checked; ++i) {
            if (std::optional<std::string> reason = CheckWindowsComponent(components[i])) return reason;
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> SplitMemberPath(std::string_view name) {
    std::vector<std::string_view> components = AllComponents(name);
    std::erase(components, std::string_view{});
    return components;
}

std::string PrintableName(std::string_view name) {
    constexpr std::size_t kShown = 200;
    std::size_t cut = std::min(name.size(), kShown);
    // Cut at a character boundary, so a UTF-8 name shows whole characters.
    while (cut < name.size() && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    std::string shown;
    for (char c : name.substr(0, cut)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
            shown += escaped.data();
        } else {
            shown += c;
        }
    }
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
