/*
 * Checks the file-name and version rules with tables of short names. One table feeds both the
 * sibling number and the proposed software name, since the two share one split of the text: at the
 * first dot and at the last hyphen before it. The other tests cover texts with no dot, the
 * digits-and-dots rule, the removal of a final .cod and the names refused for a descriptor or
 * folder.
 */
#include "cod/name_rules.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* fileName;
    const char* siblingNumber;
    const char* softwareName;
};

// In Demo.v-2.cod the hyphen comes after the first dot and is not seen. In Demo-.cod the empty
// tail passes as numeric, so the name loses its hyphen while the number stays empty.
const NameCase kNameCases[] = {
    {"Demo.cod", "", "Demo"},
    {"Demo-1.cod", "1", "Demo"},
    {"Demo-12.cod", "12", "Demo"},
    {"Demo-01.cod", "01", "Demo"},
    {"Demo-app.cod", "", "Demo-app"},
    {"Demo-1a.cod", "", "Demo-1a"},
    {"Demo-1.2.cod", "1", "Demo"},
    {"Demo-.cod", "", "Demo"},
    {"Demo.v-2.cod", "", "Demo"},
    {"My-App-3.cod", "3", "My-App"},
    {"Demo--1.cod", "1", "Demo-"},
    {"Demo-1-beta.cod", "", "Demo-1-beta"},
    {".cod", "", ""},
    {"-1.cod", "1", ""},
    {"软件-2.cod", "2", "软件"},
    {"Demo-３.cod", "", "Demo-３"},  // a full-width digit is no digit
};

TEST(NameRules, SiblingNumberAndProposedName) {
    for (const NameCase& c : kNameCases) {
        EXPECT_EQ(GetSiblingNumber(c.fileName), CString(c.siblingNumber)) << c.fileName;
        // The proposal reads the whole list text; the first name decides.
        CString list = CString(c.fileName) + "\r\nOther-7.cod\r\n";
        EXPECT_EQ(DeriveSoftwareName(list), CString(c.softwareName)) << c.fileName;
    }
}

TEST(NameRules, TextsWithoutAnyDot) {
    // The missing dot counts as one at the length, 6, so the tail is the single byte at 5.
    EXPECT_EQ(GetSiblingNumber("Demo-3"), CString("3"));
    EXPECT_EQ(GetSiblingNumber("Demo"), CString(""));
    // With no dot the split falls at the end of the text, so the whole list comes back, line ends
    // included.
    EXPECT_EQ(DeriveSoftwareName("Demo\r\nMore\r\n"), CString("Demo\r\nMore\r\n"));
    EXPECT_EQ(DeriveSoftwareName(""), CString(""));
}

TEST(NameRules, DigitsAndDots) {
    for (const char* accepted : {"", "1.0", "10.2.5", "1..2", ".5", "5.", ".", "0123"})
        EXPECT_EQ(IsDigitsAndDots(accepted), 1) << accepted;
    for (const char* refused : {"1,0", "1.0a", "1 0", " ", "１.0", "v1"})
        EXPECT_EQ(IsDigitsAndDots(refused), 0) << refused;
    EXPECT_EQ(IsDigitsAndDots(CString("1\0" "2", 3)), 0);  // the whole stored length counts
    // Byte 0x80 falls outside '0' to '9' whether char is signed or not.
    EXPECT_EQ(IsDigitsAndDots(CString("1\x80", 2)), 0);
}

TEST(NameRules, CodFileStem) {
    const std::pair<const char*, const char*> cases[] = {
        {"Demo.cod", "Demo"}, {"Demo-1.COD", "Demo-1"}, {"a.b.Cod", "a.b"}, {".cod", ""},
        {"Demo.jad", "Demo.jad"}, {"Demo", "Demo"}, {"cod", "cod"}, {"Democod", "Democod"}, {"Demo.cod.txt", "Demo.cod.txt"},
    };
    for (const auto& [fileName, stem] : cases) EXPECT_EQ(CodFileStem(fileName), CString(stem)) << fileName;
}

TEST(NameRules, UsableSoftwareNames) {
    for (const char* usable : {"Demo", "My App", "软件", "a.b", "-1", "..a"})
        EXPECT_TRUE(IsUsableSoftwareName(usable)) << usable;
    for (const char* unusable :
         {"", ".", "..", "a/b", "a\\b", "C:x", "a*", "a?", "a\"b", "<a", "a>", "a|b", "a\tb", "a\nb", "\x1f"})
        EXPECT_FALSE(IsUsableSoftwareName(unusable)) << unusable;
}

}  // namespace
