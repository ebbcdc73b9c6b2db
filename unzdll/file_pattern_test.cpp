/*
 * Runs a table of pattern and name pairs through MatchesFilePattern, then checks the rule for
 * lists, where one matching pattern is enough and an empty list accepts anything.
 */
#include "unzdll/file_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace unzdll {
namespace {

TEST(FilePattern, MatchesWholePathsWithWildcards) {
    // "App*.*" accepts "Apple" only through the second try without ".*", as "App*"; "App.*"
    // shrinks to "App", which leaves "le" over and fails.
    const struct {
        const char* pattern;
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
    // Rows share this one line, so the streamed pair is what tells which of them failed.
    for (const auto& c : cases) EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(FilePattern, AnyPatternChoosesAMember) {
    const std::vector<std::string_view> patterns{"*.cod", "*.jad"};
    EXPECT_TRUE(MatchesAnyFilePattern(patterns, "App.jad"));
    EXPECT_FALSE(MatchesAnyFilePattern(patterns, "App.txt"));
    EXPECT_TRUE(MatchesAnyFilePattern({}, "App.txt"));
}

}  // namespace
}  // namespace unzdll
