/*
 * Checks that CString counts and searches in bytes, copes with positions outside the text and
 * formats long results whole.
 */
#include "platform/cstring.h"

#include <gtest/gtest.h>

namespace {

TEST(CString, CountsStoredBytesNotCharacters) {
    CString text("a\0b", 3);
    EXPECT_EQ(text.GetLength(), 3);
    EXPECT_EQ(CString("软件").GetLength(), 6);
    EXPECT_EQ(text.Find('b'), 2);
}

TEST(CString, SearchesAndCutsStayInsideTheText) {
    CString text("Demo-1.cod");
    EXPECT_EQ(text.Find('.', 7), -1);
    EXPECT_EQ(text.Find('.', 99), -1);
    // end is exclusive: the hyphen sits at index 4, so a search before 4 misses it and one before
    // 5 finds it.
    EXPECT_EQ(text.ReverseFind('-', 4), -1);
    EXPECT_EQ(text.ReverseFind('-', 5), 4);
    EXPECT_EQ(text.ReverseFind('o'), 8);
    EXPECT_EQ(text.Mid(5, 99), CString("1.cod"));
    EXPECT_EQ(text.Mid(99, 1), CString(""));
    EXPECT_EQ(text.Left(-1), CString(""));
}

TEST(CString, FormatGrowsAsNeeded) {
    CString text;
    std::string big(10000, 'x');
    text.Format("%s|%u|%d", big.c_str(), 4294967295u, -3);
    EXPECT_EQ(text.bytes(), big + "|4294967295|-3");
}

}  // namespace
