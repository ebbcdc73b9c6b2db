#include "cod/listing_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct OrderedPair {
    const char* first;
    const char* second;
    const char* why;
};

// Each pair lists first before second. Most would come out the other way
// round by bytes with only a-z upcased.
const OrderedPair kOrderedPairs[] = {
    {"a.cod", "_.cod", "a is A, below _"},
    {"A.cod", "a.cod", "alike upcased: raw bytes decide"},
    {"Ab.cod", "abc.cod", "a prefix of the other comes first"},
    {"éclair.cod", "Émile.cod", "é is É, and C is below M"},
    {"Émile.cod", "émile.cod", "alike upcased: raw bytes decide"},
    {"é", "éa", "a prefix of the other comes first"},
    {"ω.cod", "Ω1.cod", "ω is Ω"},
    {"я.cod", "Я1.cod", "я is Я"},
    {"ı.cod", "I1.cod", "dotless ı is I"},
    {"ſ.cod", "S1.cod", "long ſ is S"},
    {"Ā.cod", "µ.cod", "the micro sign is Greek Μ, U+039C"},
    {"Ā.cod", "ÿ.cod", "ÿ is Ÿ, U+0178"},
    {"ａ.cod", "Ａ1.cod", "full-width ａ is Ａ"},
    {"ꭰ.cod", "Ꭰ1.cod", "Cherokee small ꭰ is Ꭰ, far below it"},
    {"Ᵽ.cod", "ᵹ.cod", "ᵹ is Ᵹ, U+A77D, far above it"},
    {"ᾳ.cod", "ᾼ1.cod", "ᾳ's simple uppercase is ᾼ, though its full one is two letters"},
    {"STRASSE.cod", "Straße.cod", "ß has no one-letter uppercase and stays"},
    {"𝒜.cod", "ｚ.cod", "above the BMP: the surrogate D835 is below FF3A"},
    {"𝒜.cod", "\xEE\x80\x80.cod", "the surrogate D835 is below U+E000"},
    {"𐐀1.cod", "𐐨.cod", "surrogates are not upcased: DC00 is below DC28"},
    {"\xC9" "b.cod", "\xE9" "a.cod", "not UTF-8: the byte rule, C9 below E9"},
    {"\xE9" "a.cod", "\xE9" "B.cod", "not UTF-8: a-z still upcased"},
    {"Z.cod", "\xE9.cod", "not UTF-8: Z is below the byte E9"},
    {"é.cod", "\xC9.cod", "the byte C9 of a name not UTF-8 is the unit of é upcased: raw bytes decide"},
};

TEST(ListingOrder, OrderedPairs) {
    for (const OrderedPair& pair : kOrderedPairs) {
        EXPECT_TRUE(NtfsNameLess(pair.first, pair.second)) << pair.first << " / " << pair.second << ": " << pair.why;
        EXPECT_FALSE(NtfsNameLess(pair.second, pair.first)) << pair.first << " / " << pair.second << ": " << pair.why;
    }
}

struct Utf8Case {
    const char* tail;
    bool valid;
};

// "é" followed by each tail: when the whole name is UTF-8, é is the unit
// C9 and the name lists after Ä (C4); when it is not, its first byte C3
// lists it before Ä.
const Utf8Case kUtf8Cases[] = {
    {"", true},
    {"\xDF\xBF", true},              // U+07FF, the last of two bytes
    {"\xE0\xA0\x80", true},          // U+0800, the first of three bytes
    {"\xED\x9F\xBF", true},          // U+D7FF, just below the surrogates
    {"\xEE\x80\x80", true},          // U+E000, just above them
    {"\xF0\x90\x80\x80", true},      // U+10000, the first of four bytes
    {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the last
    {"\xFF", false},                 // never in UTF-8
    {"\x80", false},                 // a continuation without a lead
    {"\xC3", false},                 // a lead without its continuation
    {"\xE0\xA0", false},             // cut short
    {"\xC0\xAF", false},             // '/' in two bytes: overlong
    {"\xC1\xBF", false},             // overlong
    {"\xE0\x9F\xBF", false},         // overlong
    {"\xF0\x8F\xBF\xBF", false},     // overlong
    {"\xED\xA0\x80", false},         // a surrogate, U+D800
    {"\xED\xBF\xBF", false},         // a surrogate, U+DFFF
    {"\xF4\x90\x80\x80", false},     // past U+10FFFF
    {"\xF5\x80\x80\x80", false},     // past U+10FFFF
    {"\xC3\x28", false},             // a lead followed by ASCII
};

TEST(ListingOrder, ANameNotUtf8KeepsTheByteRule) {
    for (const Utf8Case& c : kUtf8Cases) {
        std::string name = std::string("é") + c.tail + ".cod";
        EXPECT_EQ(NtfsNameLess("Ä.cod", name), c.valid) << testing::PrintToString(name);
        EXPECT_EQ(NtfsNameLess(name, "Ä.cod"), !c.valid) << testing::PrintToString(name);
    }
}

// Names of every kind: ASCII in both cases, UTF-8 inside and above the
// BMP, not UTF-8, prefixes of each other, and the empty name.
const std::vector<std::string> kMixedNames = {
    "",        "a",          "A",         "_",        "ab",       "AB",       "b",
    "Z",       "é",          "É",         "éa",       "Éb",       "e",        "Ä",
    "ß",       "SS",         "𝒜",         "ｚ",       "\xEE\x80\x80", "ᾳ",    "ᾼ",
    "\xC3",    "\xC3\xA9",   "\xC9",      "\xE9",     "\xE9" "a", "\xE9" "B", "é\xFF",
    "\xFF",    "a\xFF",      "A\xFF",     "\x80",     "𐐀",       "𐐨",       "\xED\xA0\x80",
    // ä's unit is below Ë's, its bytes above; the last name's bytes fall
    // between. A rule that fell back to bytes when either name is not
    // UTF-8 would go round in a circle here.
    "ä",       "Ë",          "\xC3\x90\xFF",
};

TEST(ListingOrder, StrictWeakAndTotalOverMixedNames) {
    for (const std::string& a : kMixedNames) {
        EXPECT_FALSE(NtfsNameLess(a, a)) << testing::PrintToString(a);
        for (const std::string& b : kMixedNames) {
            if (a == b) continue;
            EXPECT_NE(NtfsNameLess(a, b), NtfsNameLess(b, a)) << testing::PrintToString(a) << " / "
                                                            << testing::PrintToString(b);
            for (const std::string& c : kMixedNames) {
                if (NtfsNameLess(a, b) && NtfsNameLess(b, c)) {
                    EXPECT_TRUE(NtfsNameLess(a, c)) << testing::PrintToString(a) << " < "
                                                    << testing::PrintToString(b) << " < "
                                                    << testing::PrintToString(c);
                }
            }
        }
    }
}

// ASCII names compare without decoding; the same names behind a common
// start that is not ASCII go through the full rule and must agree.
TEST(ListingOrder, AsciiNamesOrderAsTheFullRule) {
    const std::vector<std::string> asciiNames = {"",    "a",    "A",     "z",     "Z",     "_",     "`",
                                                 "[",   "{",    "~",     "@",     "0",     "-",     ".",
                                                 "ab",  "aB",   "Ab",    "abc",   "App-1", "app-1", "App.",
                                                 "App-10", "App-9", "\x7F", " "};
    const char* const starts[] = {"é", "\xFF", "𝒜"};
    for (const char* start : starts) {
        for (const std::string& a : asciiNames) {
            for (const std::string& b : asciiNames) {
                EXPECT_EQ(NtfsNameLess(a, b), NtfsNameLess(start + a, start + b))
                    << testing::PrintToString(start + a) << " / " << testing::PrintToString(start + b);
            }
        }
    }
}

TEST(ListingOrder, SortsAFolderAsNtfsLists) {
    std::vector<std::string> names = {"Émile.cod", "app-2.cod", "éclair-1.cod", "App-1.cod", "_tool.cod", "zeta.cod"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NtfsNameLess(a, b); });
    const std::vector<std::string> expected = {"App-1.cod", "app-2.cod", "zeta.cod", "_tool.cod", "éclair-1.cod", "Émile.cod"};
    EXPECT_EQ(names, expected);
}

}  // namespace
