/*
 * Checks the name rules, the splitting and the printing against tables of names. Each name is put
 * to CheckMemberName twice, with the Windows rules off and on, and its Verdict says which of the
 * two calls must return a problem. The tests touch no files, so they run alike on every platform.
 */
#include "unzdll/member_name.h"

#include <gtest/gtest.h>

namespace unzdll {
namespace {

// kRefusedOnWindows means the base rules let the name pass and only windowsRules stops it.
enum Verdict { kAllowed, kRefusedOnWindows, kRefused };

struct NameCase {
    std::string name;
    Verdict verdict;
};

TEST(MemberName, KeepsEveryWriteInsideTheTargetFolder) {
    // The name with a NUL is given its length, 10, because a plain literal would end at the "a"
    // and be allowed.
    const NameCase cases[] = {
        {"App.cod", kAllowed},
        {"sub/deep/App-1.cod", kAllowed},
        {"sub\\App.cod", kAllowed},
        {"sub/", kAllowed},
        {"a/./b", kRefusedOnWindows},
        {"..a/..b", kAllowed},
        {"caf\xC3\xA9.cod", kAllowed},
        {"", kRefused},
        {"..", kRefused},
        {"../x", kRefused},
        {"a/../../x", kRefused},
        {"a\\..\\x", kRefused},
        {"a/..", kRefused},
        {"/abs", kRefused},
        {"\\abs", kRefused},
        {"\\\\server\\share\\x", kRefused},
        {"C:x", kRefused},
        {"z:/x", kRefused},
        {std::string("a\0/../../x", 10), kRefused},
    };
    for (const NameCase& c : cases) {
        // Without the Windows rules, only kRefused may give a problem; with them, everything but
        // kAllowed must.
        EXPECT_EQ(CheckMemberName(c.name, false).has_value(), c.verdict == kRefused) << PrintableName(c.name);
        EXPECT_EQ(CheckMemberName(c.name, true).has_value(), c.verdict != kAllowed) << PrintableName(c.name);
    }
}

// The Windows rules apply to every component of the name, the empty one
// after a folder's '/' aside.
TEST(MemberName, AppliesTheWindowsRulesToEachComponent) {
    // "nullify/x" shows that a device name is not matched as a mere prefix, and "a//b" that an
    // empty component in the middle is accepted.
    const NameCase cases[] = {
        {"file.txt:stream", kRefusedOnWindows},
        {"CON.txt", kRefusedOnWindows},
        {"a/Nul/b", kRefusedOnWindows},
        {"a\\aux\\b", kRefusedOnWindows},
        {"dir./x", kRefusedOnWindows},
        {"name ", kRefusedOnWindows},
        {"nullify/x", kAllowed},
        {"dir/", kAllowed},
        {"a//b", kAllowed},
    };
    for (const NameCase& c : cases) {
        // No case here is kRefused, so the base rules must pass them all.
        EXPECT_FALSE(CheckMemberName(c.name, false).has_value()) << c.name;
        EXPECT_EQ(CheckMemberName(c.name, true).has_value(), c.verdict == kRefusedOnWindows) << c.name;
    }
    // Pins the whole text: the component is quoted with its own case and extension, without the
    // folders around it.
    EXPECT_EQ(CheckMemberName("sub/Com1.cod/x", true), "its name's component \"Com1.cod\" is a device name on Windows");
}

TEST(MemberName, SplitsOnBothSeparators) {
    const struct {
        const char* name;
        std::vector<std::string_view> components;
    } cases[] = {
        {"a.cod", {"a.cod"}},
        {"a/b\\c.cod", {"a", "b", "c.cod"}},
        {"dir/", {"dir"}},
        {"a//b", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitMemberPath(c.name), c.components) << c.name;
}

TEST(MemberName, PrintsNamesSafely) {
    EXPECT_EQ(PrintableName(std::string("a\0b\x1F\x7F", 5)), "a\\x00b\\x1F\\x7F");
    // The two-byte character sits at bytes 199 and 200, so a plain cut at 200 would keep half of
    // it; 199 letters must remain.
    const std::string longName = std::string(199, 'n') + "\xC3\xA9" + std::string(500, 'm');
    EXPECT_EQ(PrintableName(longName), std::string(199, 'n') + "...");
}

}  // namespace
}  // namespace unzdll
