/*
 * Checks ReadCodContents on modules laid out by MakeCod, on one assembled byte by byte, and on
 * spoiled or shortened copies. The hand-made module ties the reader to fixed offsets, so a mistake
 * shared by reader and writer would still show. ExpectModule and ExpectRefusal unwrap the result
 * variant and turn the wrong kind into a test failure. Refusals are compared by their full English
 * text, so rewording a reason means changing it here too.
 */
#include "cod/cod_module.h"

#include <gtest/gtest.h>

#include "tests/support/cod_writer.h"
#include "tests/support/zip_writer.h"

namespace {

using testing_support::CodLayout;
using testing_support::MakeCod;

// A refusal is reported with its reason before the null check fails. The default module returned
// then lets the caller's further checks run without touching a null pointer.
CodModule ExpectModule(const CodContents& contents) {
    if (auto* refusal = std::get_if<UnreadableCod>(&contents)) ADD_FAILURE() << "refused: " << refusal->In(platform::Language::English);
    auto* module = std::get_if<CodModule>(&contents);
    EXPECT_NE(module, nullptr);
    return module ? *module : CodModule{};
}

// Returns an empty text when the contents were not refused, which then also fails the caller's
// comparison.
std::string ExpectRefusal(const CodContents& contents) {
    auto* refusal = std::get_if<UnreadableCod>(&contents);
    EXPECT_NE(refusal, nullptr);
    return refusal ? refusal->In(platform::Language::English) : "";
}

TEST(CodModule, ReadsWhatTheWriterLaidOut) {
    // These sit at the edges of what is accepted: an empty version is allowed though an empty name
    // is not, ' ' and '~' are the first and last printable ASCII characters, and 0xFFFFFFFF,
    // 0xFFFF and 0xFF are the largest values of four, two and one bytes.
    const CodLayout layouts[] = {
        {},
        {{"Demo-1", "2.10.3"}, {{"Demo", "2.10.3"}, {"net_rim_cldc", "4.5.0"}, {"net_rim_bb_lib", ""}}, 0, 0, 0, 0},
        {{"A", ""}, {}, 0xFFFFFFFF, 0xFFFF, 0xFF, 0},
        {{"My App_x", "0.0.1"}, {{"~!@#$%^&*()", " "}}, 1218812329, 1, 3, 100},
    };
    for (const CodLayout& layout : layouts) {
        const CodModule module = ExpectModule(ReadCodContents(MakeCod(layout)));
        EXPECT_EQ(module.own, layout.own) << layout.own.name;
        EXPECT_EQ(module.timestamp, layout.timestamp) << layout.own.name;
        EXPECT_EQ(module.imports, layout.imports) << layout.own.name;
    }
}

TEST(CodModule, ReadsAModuleAssembledByHand) {
    // No code; a data segment of its header, one class offset, one import.
    std::string cod("\xDE\xC0\xFF\xFF", 4);
    // The 4 signature bytes and these 8 reach 0x0C, where the timestamp is read.
    cod += std::string(8, '\0');
    // Little-endian, so the bytes read as 0x48A52329.
    cod += std::string("\x29\x23\xA5\x48", 4);  // 1218781993
    cod += std::string(0x26 - cod.size(), '\0');
    // Starts at 0x26 and brings the header to its full 44 bytes; with no code, the data segment
    // follows at once.
    cod += std::string("\x00\x00\x5D\x00\x00\x00", 6);  // code 0, data 0x5D
    // The 0x34 byte header and one class offset put the names table at 0x36. Two names take 4
    // bytes, so the versions start at 0x3A and the strings at 0x3E.
    std::string data(0x34, '\0');
    data[4] = 2;  // modules
    data[5] = 1;  // classes
    data += std::string("\x00\x00", 2);                  // class 0 at 0
    data += std::string("\x3E\x00\x43\x00", 4);          // names at 0x3E, 0x43
    data += std::string("\x50\x00\x56\x00", 4);          // versions at 0x50, 0x56
    // "Demo" with its NUL takes 5 bytes, 0x3E to 0x42, so the second name starts at 0x43; its 13
    // bytes end just before 0x50. The explicit length keeps the NULs inside the literal.
    data += std::string("Demo\0net_rim_cldc\0", 18);     // 0x3E
    // The literal is split because "\04" would be read as one octal escape. The final x shows that
    // a string ends at its NUL, not at the end of the segment.
    data += std::string("1.2.3\0" "4.5.0\0" "x", 13);    // 0x50
    ASSERT_EQ(data.size(), 0x5Du);
    const CodModule module = ExpectModule(ReadCodContents(cod + data));
    EXPECT_EQ(module.own.name, "Demo");
    EXPECT_EQ(module.own.version, "1.2.3");
    EXPECT_EQ(module.timestamp, 1218781993u);
    ASSERT_EQ(module.imports.size(), 1u);
    EXPECT_EQ(module.imports[0].name, "net_rim_cldc");
    EXPECT_EQ(module.imports[0].version, "4.5.0");
}

TEST(CodModule, SiblingArchiveIsItsOwnKind) {
    std::string archive = testing_support::MakeZip(
        {{"Demo.cod", MakeCod({})}, {"Demo-1.cod", MakeCod({{"Demo-1", "1.0"}})}}, false);
    EXPECT_TRUE(std::holds_alternative<CodSiblingArchive>(ReadCodContents(archive)));
    // Four bytes are enough, as the reader looks at nothing in an archive beyond its signature.
    EXPECT_TRUE(std::holds_alternative<CodSiblingArchive>(ReadCodContents(std::string("PK\x03\x04", 4))));
    // An end-of-directory record alone is no sibling archive.
    EXPECT_FALSE(std::holds_alternative<CodSiblingArchive>(ReadCodContents(std::string("PK\x05\x06", 4))));
}

// Starts from a module that MakeCod laid out and applies one change, so the refusal can be traced
// to that change.
std::string Spoiled(const std::function<void(std::string&)>& spoil, const CodLayout& layout = {}) {
    std::string cod = MakeCod(layout);
    spoil(cod);
    return cod;
}

TEST(CodModule, RefusesWithAReason) {
    using namespace testing_support;
    const CodLayout twoImports = {{"Demo", "1.0"}, {{"net_rim_cldc", "4.5"}, {"Lib", "2"}}};
    // The cases follow the reader's order of checks, as the first failure is the one reported. A
    // data size of 0x33 is one byte under the 52-byte header. A class count of 0xFF moves the
    // names table to 52 + 2 * 255 = 562, past the end of the small segment.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "the file is too short to be a module"},
        {"half a signature", std::string("\xDE\xC0", 2), "the file is too short to be a module"},
        {"text", "RIM-COD-URL: Demo.cod",
         "the file begins neither as a module (DE C0 FF FF) nor as a sibling archive (PK 03 04)"},
        {"header cut", MakeCod({}).substr(0, 0x2B), "the file is shorter than the 44-byte module header"},
        {"code past the end", Spoiled([](std::string& c) { PutU16(c, kCodCodeSizeAt, 0xFFFF); }),
         "the code and data sizes in the header run past the end of the file"},
        {"data past the end",
         Spoiled([](std::string& c) { PutU16(c, kCodDataSizeAt, static_cast<uint16_t>(GetU16(c, kCodDataSizeAt) + 9)); }),
         "the code and data sizes in the header run past the end of the file"},
        {"data header cut", Spoiled([](std::string& c) { PutU16(c, kCodDataSizeAt, 0x33); }),
         "the data segment is shorter than its 52-byte header"},
        {"no module names", Spoiled([](std::string& c) { c[CodDataStart(c) + 4] = 0; }),
         "the module lists no name of its own"},
        {"tables past the segment", Spoiled([](std::string& c) { c[CodDataStart(c) + 5] = '\xFF'; }),
         "the table entry of module name 0 lies past the end of the data segment"},
        {"name outside", Spoiled([](std::string& c) { PutU16(c, CodNameOffsetAt(c, 1), GetU16(c, kCodDataSizeAt)); }),
         "module name 1 points outside the data segment"},
        {"version outside", Spoiled([](std::string& c) { PutU16(c, CodVersionOffsetAt(c, 0), 0xFFFF); }),
         "module version 0 points outside the data segment"},
        {"last version cut before its NUL",
         Spoiled([](std::string& c) { PutU16(c, kCodDataSizeAt, static_cast<uint16_t>(GetU16(c, kCodDataSizeAt) - 1)); },
                 twoImports),
         "module version 2 has no NUL before the end of the data segment"},
        {"control byte", MakeCod({{"De\x01mo", "1.0"}}), "module name 0 holds a byte that is not printable ASCII"},
        {"byte 0x80 up", MakeCod({{"Demo", "1.0"}, {{"Lib", "\xE7\x89\x88"}}}),
         "module version 1 holds a byte that is not printable ASCII"},
        {"DEL", MakeCod({{"Demo", "1.0"}, {{"L\x7F", "1"}}}), "module name 1 holds a byte that is not printable ASCII"},
        {"empty own name", MakeCod({{"", "1.0"}}), "module name 0 is empty"},
        {"empty import name", MakeCod({{"Demo", "1.0"}, {{"", "1"}}}), "module name 1 is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpectRefusal(ReadCodContents(c.bytes)), c.reason) << c.what;
}

// Under 4 bytes the file is too short, from 4 to 43 the header is cut, and from 44 on the sizes in
// the header run past the end.
TEST(CodModule, EveryCutBeforeTheDataEndsIsRefused) {
    const std::string cod = MakeCod({{"Demo", "1.0"}, {{"net_rim_cldc", "4.5"}, {"Lib", "2"}}, 7, 40, 2, 16});
    // The first length at which the module is complete: the loop of refusals stops just before it
    // and the loop of readable lengths starts on it.
    const size_t dataEnd = testing_support::CodDataStart(cod) + testing_support::GetU16(cod, testing_support::kCodDataSizeAt);
    for (size_t length = 0; length < dataEnd; ++length)
        EXPECT_TRUE(std::holds_alternative<UnreadableCod>(ReadCodContents(cod.substr(0, length)))) << length;
    // The trailer behind the data segment is not read.
    for (size_t length = dataEnd; length <= cod.size(); ++length)
        EXPECT_EQ(ExpectModule(ReadCodContents(cod.substr(0, length))).imports.size(), 2u) << length;
}

TEST(CodModule, ReadsOnlyInsideTheGivenBytes) {
    // The bytes behind the view hold a NUL that would end the cut string.
    const std::string cod = MakeCod({{"Demo", "1.0"}, {{"Lib", "2"}}, 0, 0, 0, 0});
    // The view is one byte shorter than the string behind it, so the sizes in the header no longer
    // fit and the refusal comes before a name or version is read.
    std::string_view cutBeforeLastNul(cod.data(), cod.size() - 1);
    EXPECT_EQ(ExpectRefusal(ReadCodContents(cutBeforeLastNul)),
              "the code and data sizes in the header run past the end of the file");
}

}  // namespace
