#include "jad/descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const DescriptorForm kDemoForm = {"Demo", "Demo game", "Demo Studio", "1.0"};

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
    EXPECT_EQ(std::count(text.bytes().begin(), text.bytes().end(), '\n'), 17);
    EXPECT_EQ(text.Find('\r'), -1);
}

TEST(Descriptor, HeadAloneEndsWithItsLineEnd) {
    EXPECT_EQ(DescriptorHead(kDemoForm).bytes(), kDemoHead);
}

TEST(Descriptor, PairSizes) {
    EXPECT_EQ(DescriptorCodPair("A.cod", "", 0).bytes(), "\nRIM-COD-URL: A.cod\nRIM-COD-Size: 0");
    EXPECT_EQ(DescriptorCodPair("A-01.cod", "01", 0xFFFFFFFF).bytes(),
              "\nRIM-COD-URL-01: A-01.cod\nRIM-COD-Size-01: 4294967295");
}

TEST(Descriptor, ValuesAreNeverReadAsFormats) {
    CString head = DescriptorHead({"100%s", "说明 %d", "%n%n", "1.0"});
    EXPECT_NE(head.bytes().find("RIM-COD-Module-Name: 100%s\nMIDlet-Name: 100%s\n"), std::string::npos);
    EXPECT_NE(head.bytes().find("MIDlet-Description: 说明 %d\nMIDlet-Vendor: %n%n\n"), std::string::npos);
    EXPECT_EQ(DescriptorCodPair("%s-1.cod", "1", 5).bytes(), "\nRIM-COD-URL-1: %s-1.cod\nRIM-COD-Size-1: 5");
}

}  // namespace
