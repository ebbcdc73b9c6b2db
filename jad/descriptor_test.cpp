/*
 * Compares the built descriptor texts byte for byte with written-out ones, since line ends and
 * empty lines are part of the result. One demo form and its expected head serve several tests. The
 * others turn to the sizes, percent signs in the values, the values taken from modules, and the
 * hash line.
 */
#include "jad/descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The two optional members are left out, so this form takes the default dependencies and creation
// time.
const DescriptorForm kDemoForm = {"Demo", "Demo game", "Demo Studio", "1.0"};

// The exact head for kDemoForm. The test on module values derives its own expectations from it by
// replacing two values.
constexpr const char* kDemoHead =
    "RIM-COD-Module-Name: Demo\n"
    "MIDlet-Name: Demo\n"
    "MIDlet-Description: Demo game\n"
    "MIDlet-Vendor: Demo Studio\n"
    "MIDlet-Version: 1.0\n"
    "\n"
    "MicroEdition-Configuration: CLDC-1.1\n"
    "RIM-COD-Module-Dependencies: net_rim_cldc\n"
    "RIM-MIDlet-Flags-1: 0\n"
    "RIM-MIDlet-NameResourceId-1: 0\n"
    "MicroEdition-Profile: MIDP-2.0\n"
    "RIM-COD-Creation-Time: 1218812329\n"
    "Manifest-Version: 1.0\n";

TEST(Descriptor, WorkedExample) {
    CString text = DescriptorHead(kDemoForm) + DescriptorCodPair("Demo.cod", "", 123456) +
                   DescriptorCodPair("Demo-1.cod", "1", 65432);
    EXPECT_EQ(text.bytes(), std::string(kDemoHead) +
                                "\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 123456"
                                "\nRIM-COD-URL-1: Demo-1.cod\nRIM-COD-Size-1: 65432");
    EXPECT_EQ(text.GetLength(), 432);
    // The head has 13 line feeds, the one of its empty line included, and each of the two pairs
    // adds 2, which makes 17.
    EXPECT_EQ(std::count(text.bytes().begin(), text.bytes().end(), '\n'), 17);
    EXPECT_EQ(text.Find('\r'), -1);
}

TEST(Descriptor, HeadAloneEndsWithItsLineEnd) {
    EXPECT_EQ(DescriptorHead(kDemoForm).bytes(), kDemoHead);
}

TEST(Descriptor, PairSizes) {
    EXPECT_EQ(DescriptorCodPair("A.cod", "", 0).bytes(), "\nRIM-COD-URL: A.cod\nRIM-COD-Size: 0");
    // The largest 32-bit size; printed as a signed number it would come out as -1.
    EXPECT_EQ(DescriptorCodPair("A-01.cod", "01", 0xFFFFFFFF).bytes(),
              "\nRIM-COD-URL-01: A-01.cod\nRIM-COD-Size-01: 4294967295");
}

TEST(Descriptor, ValuesAreNeverReadAsFormats) {
    // Were a value used as a format, %s would read an argument that was not passed and %n would
    // try to write through one.
    CString head = DescriptorHead({"100%s", "说明 %d", "%n%n", "1.0"});
    EXPECT_NE(head.bytes().find("RIM-COD-Module-Name: 100%s\nMIDlet-Name: 100%s\n"), std::string::npos);
    EXPECT_NE(head.bytes().find("MIDlet-Description: 说明 %d\nMIDlet-Vendor: %n%n\n"), std::string::npos);
    EXPECT_EQ(DescriptorCodPair("%s-1.cod", "1", 5).bytes(), "\nRIM-COD-URL-1: %s-1.cod\nRIM-COD-Size-1: 5");
}

TEST(Descriptor, ModuleValuesReplaceTheFixedOnes) {
    auto headWith = [](std::optional<CString> dependencies, std::optional<uint32_t> time) {
        // A copy, so the shared form stays the same for the other tests.
        DescriptorForm form = kDemoForm;
        form.moduleDependencies = std::move(dependencies);
        form.creationTime = time;
        return DescriptorHead(form).bytes();
    };
    auto expected = [](const std::string& dependencies, const std::string& time) {
        std::string head = kDemoHead;
        // 12 and 10 are the lengths of net_rim_cldc and 1218812329, so each default is cut out
        // whole, however long its replacement is.
        head.replace(head.find("net_rim_cldc"), 12, dependencies);
        head.replace(head.find("1218812329"), 10, time);
        return head;
    };
    EXPECT_EQ(headWith("net_rim_cldc,net_rim_bb_lib", 1300000000), expected("net_rim_cldc,net_rim_bb_lib", "1300000000"));
    // A time of 0 is a value and must be printed, not taken for a missing one; the empty
    // dependencies below must stay empty in the same way.
    EXPECT_EQ(headWith(std::nullopt, 0), expected("net_rim_cldc", "0"));
    EXPECT_EQ(headWith("%s,%n", std::nullopt), expected("%s,%n", "1218812329"));
    EXPECT_EQ(headWith("", 4294967295u), expected("", "4294967295"));
}

TEST(Descriptor, HashFollowsItsSizeUnderTheSameNumber) {
    // The well-known SHA-1 of the text "abc", whose length, 3, is the size used below. Its byte
    // 0x06 shows that a leading zero digit is kept.
    const platform::Sha1Digest abc = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                      0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    constexpr const char* kAbcText = "a9 99 3e 36 47 06 81 6a ba 3e 25 71 78 50 c2 6c 9c d0 d8 9d";
    EXPECT_EQ(DescriptorSha1Text(abc).bytes(), kAbcText);
    EXPECT_EQ(DescriptorSha1Text({}).bytes(), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(DescriptorCodPair("Demo.cod", "", 3, abc).bytes(),
              std::string("\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 3\nRIM-COD-SHA1: ") + kAbcText);
    EXPECT_EQ(DescriptorCodPair("Demo-01.cod", "01", 3, abc).bytes(),
              std::string("\nRIM-COD-URL-01: Demo-01.cod\nRIM-COD-Size-01: 3\nRIM-COD-SHA1-01: ") + kAbcText);
    EXPECT_EQ(DescriptorCodPair("Demo.cod", "", 3, std::nullopt).bytes(), "\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 3");
}

}  // namespace
