/*
 * Judges one path component by Windows' naming rules, using plain byte comparisons with no locale
 * and no file access. The problem check looks at the single bytes first, then asks the device-name
 * check, then looks at the ending, and returns the first reason it meets.
 */
#include "cod/windows_names.h"

#include <algorithm>
#include <array>

namespace {

// Changes only a to z, so the bytes of multi-byte UTF-8 characters pass through untouched.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

bool IsWindowsDeviceName(std::string_view component) {
    // Cuts at the first dot, so "nul.tar.gz" gives "nul"; without a dot, find returns npos and the
    // whole text stays.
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
    // Exactly one digit or one two-byte superscript may follow the three letters, so LPT10 and
    // COM0 are no devices.
    const std::string_view digit = stem.substr(3);
    static constexpr std::array<std::string_view, 3> kSuperscripts{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') ||
           std::find(kSuperscripts.begin(), kSuperscripts.end(), digit) != kSuperscripts.end();
}

std::optional<std::string> WindowsComponentProblem(std::string_view component) {
    constexpr std::string_view kForbidden = "<>\"|?*";
    for (char c : component) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // count as controls.
        if (static_cast<unsigned char>(c) < 0x20) return "holds a control character, which Windows does not allow";
        if (c == ':') return "holds a ':', which Windows reads as a drive or a data stream";
        if (kForbidden.find(c) != std::string_view::npos) {
            return std::string("holds a '") + c + "', which Windows does not allow";
        }
    }
    if (IsWindowsDeviceName(component)) return "is a device name on Windows";
    if (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        return "ends in a dot or a space, which Windows drops, so it would reach another file";
    }
    return std::nullopt;
}
