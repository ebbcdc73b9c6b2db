/*
 * Checks the two Windows name rules with tables of components and expected results. The first
 * table sets device names, in several cases and with extensions or spaces, beside near misses that
 * must pass as ordinary names. The second pairs components with the exact reason text, so a change
 * of wording fails here as well.
 */
#include "cod/windows_names.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsNames, DeviceNamesInAnyCaseWithOrWithoutExtension) {
    // "COM\xC2\xB4" shares the first byte of the superscripts but not the second, and ".con" has
    // an empty stem before its first dot, so neither is a device.
    const struct {
        std::string_view component;
        bool device;
    } cases[] = {
        {"CON", true},         {"con", true},          {"Con.txt", true},     {"nul.tar.gz", true},
        {"aux .txt", true},    {"PRN  ", true},        {"Com1", true},        {"lpt9.log", true},
        {"COM\xC2\xB9", true}, {"lpt\xC2\xB3.x", true}, {"CONIN$", true},     {"conout$.cod", true},
        {"console.txt", false}, {"COM0", false},       {"LPT10", false},      {"COM\xC2\xB4", false},
        {"nullify", false},    {"xCON", false},        {".con", false},       {"", false},
        {"CO", false},         {"COM", false},         {"CONOUT", false},     {"AUX-1.cod", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWindowsDeviceName(c.component), c.device) << c.component;
}

// Each kind of problem has its own reason; a component free of them all has none.
TEST(WindowsNames, ComponentProblemsSayWhat) {
    // The component with a zero byte needs its length, 8, or the view would end after "nul" and be
    // a device name. Two dots are caught by the rule on endings.
    const struct {
        std::string_view component;
        std::optional<std::string> reason;
    } cases[] = {
        {"App.cod", std::nullopt},
        {".hidden", std::nullopt},
        {"caf\xC3\xA9 au lait.cod", std::nullopt},
        {"a\x7F" "b", std::nullopt},
        {"tab\there", "holds a control character, which Windows does not allow"},
        {std::string_view("nul\0byte", 8), "holds a control character, which Windows does not allow"},
        {"file.txt:stream", "holds a ':', which Windows reads as a drive or a data stream"},
        {"a<b", "holds a '<', which Windows does not allow"},
        {"a>b", "holds a '>', which Windows does not allow"},
        {"say\"hi\"", "holds a '\"', which Windows does not allow"},
        {"a|b", "holds a '|', which Windows does not allow"},
        {"what?", "holds a '?', which Windows does not allow"},
        {"*.cod", "holds a '*', which Windows does not allow"},
        {"CON.cod", "is a device name on Windows"},
        {"Aux-1.cod", std::nullopt},
        {"name.", "ends in a dot or a space, which Windows drops, so it would reach another file"},
        {"name ", "ends in a dot or a space, which Windows drops, so it would reach another file"},
        {"..", "ends in a dot or a space, which Windows drops, so it would reach another file"},
    };
    // Comparing the optionals checks both that a reason is given and how it is worded.
    for (const auto& c : cases) EXPECT_EQ(WindowsComponentProblem(c.component), c.reason) << c.component;
}

}  // namespace
