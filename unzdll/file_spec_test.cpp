/*
 * Checks MatchesFileSpec against a table of spec and name pairs, then checks that a list accepts a
 * name when one of its specs does and that an empty list accepts any name.
 */
#include "unzdll/file_spec.h"

#include <gtest/gtest.h>

#include <vector>

namespace unzdll {
namespace {

TEST(FileSpec, MatchesWholePathsWithWildcards) {
    // The rows with \xC3\xA9 hold one character of two bytes, so '?' has to take both for ".cod"
    // to line up.
    const struct {
        const char* spec;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "App.cod", true},
        {"*.*", "sub/deep/App.cod", true},
        {"*.*", "README", true},
        {"*.*", "sub/", true},
        {"*.cod", "APP.COD", true},
        {"*.cod", "sub/App.cod", true},
        {"*.cod", "App.codx", false},
        {"App?.cod", "App1.cod", true},
        {"App?.cod", "App.cod", false},
        {"caf?.cod", "caf\xC3\xA9.cod", true},
        {"*?.cod", "\xC3\xA9.cod", true},
        {"App*.*", "Apple", true},
        {"App.*", "Apple", false},
        {"sub/*", "sub/x/y", true},
        {"*a*b", "xaxxbyb", true},
        {"*a*b", "xaxxbc", false},
        {"App.cod", "app.cod", true},
        {"App.cod", "sub/App.cod", false},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run reports every wrong row.
    for (const auto& c : cases) EXPECT_EQ(MatchesFileSpec(c.spec, c.name), c.matches) << c.spec << " ~ " << c.name;
}

TEST(FileSpec, AnySpecChoosesAMember) {
    const std::vector<std::string_view> specs{"*.cod", "*.jad"};
    EXPECT_TRUE(MatchesAnyFileSpec(specs, "App.jad"));
    EXPECT_FALSE(MatchesAnyFileSpec(specs, "App.txt"));
    EXPECT_TRUE(MatchesAnyFileSpec({}, "App.txt"));
}

}  // namespace
}  // namespace unzdll
