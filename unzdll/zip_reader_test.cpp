/*
 * Feeds zip archives to ReadAll and compares what comes back, a list of name, error code and
 * content for the members, with what the archive should give. Most archives are built in memory by
 * ZipBuilder or Zip, and the broken ones are mostly sound archives with a single field overwritten
 * by Patched. Readable layouts and damaged directories run as parameterised suites, while local
 * header disagreements, overlapping members and archives from real tools have tests of their own.
 * A fault in the directory is expected as one outcome with an empty name, a fault in a member as
 * that member's own code beside its readable neighbours.
 */
#include "unzdll/zip_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "unzdll/test_support.h"

namespace unzdll_test {
namespace {

using unzdll::kFlagDataDescriptor;
using unzdll::kFlagEncrypted;
using unzdll::kMethodStored;

// Size of the end record with an empty comment; a comment would add its length after these bytes.
constexpr std::size_t kEndSize = 22;
// The fixed part of a central entry; the name follows it directly, then the extra field.
constexpr std::size_t kCentralHeaderSize = 46;

TestMember Plain(std::string name, std::string content) {
    TestMember member;
    member.name = std::move(name);
    member.data = std::move(content);
    return member;
}

// Builds one extra field block: a two-byte id, a two-byte little-endian length, a flag byte and
// four bytes for each timestamp. With two timestamps the length is 1 + 4 * 2 = 9 and the block
// takes 13 bytes. The high length byte is fixed at zero, so the count must stay at 63 or below.
std::string InfoZipTimeExtra(int timestamps) {
    std::string extra = "UT";
    extra += static_cast<char>(1 + 4 * timestamps);
    extra += '\0';
    extra += '\3';
    extra.append(static_cast<std::size_t>(4 * timestamps), '\x11');
    return extra;
}

struct LayoutCase {
    // Also used as the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* description;
    TestMember member;
    std::string comment;
    bool zip64EndRecords;
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing case
// instead of the struct's raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.description; }

class ReadsLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Each layout is followed by a plain member, which must be found where the
// first one's layout says it ends.
TEST_P(ReadsLayouts, MemberAndItsNeighbourReadBack) {
    const LayoutCase& layout = GetParam();
    ZipBuilder builder;
    builder.Add(layout.member);
    builder.Add(Plain("next.txt", "neighbour"));
    const std::string archive = builder.Finish(layout.comment, layout.zip64EndRecords);

    const std::vector<MemberOutcome> expected{{layout.member.name, UNZ_OK, layout.member.data},
                                              {"next.txt", UNZ_OK, "neighbour"}};
    EXPECT_EQ(ReadAll(archive), expected);
}

LayoutCase Layout(const char* description, TestMember member, std::string comment = {}, bool zip64EndRecords = false) {
    return {description, std::move(member), std::move(comment), zip64EndRecords};
}

// The member comes in by value, so a shared one such as kCod stays unchanged. The change is a
// plain function pointer, which only lambdas without captures convert to.
TestMember With(TestMember member, void (*change)(TestMember&)) {
    change(member);
    return member;
}

// 5004 bytes: a long run that deflates well, then a different ending, so output cut short or
// padded with the run would not match.
const TestMember kCod = Plain("App.cod", std::string(5000, '\x42') + "tail");

// Fills the comment to 65535 bytes, the most its 16-bit length field can state, and puts a false
// end record of 4 + 18 = 22 bytes at position 100. A search backwards from the end of the file
// meets the false one before the real one. Its zero comment length gives it away: it would end at
// 122, with 65413 bytes still to come.
std::string CommentQuotingAnEndRecord() {
    std::string comment(0xFFFF, 'c');
    comment.replace(100, 4, "PK\x05\x06");
    comment.replace(104, 18, std::string(18, '\0'));
    return comment;
}

INSTANTIATE_TEST_SUITE_P(
    ZipReader, ReadsLayouts,
    ::testing::Values(
        Layout("stored", With(kCod, [](TestMember& m) { m.method = kMethodStored; })),
        Layout("deflated", kCod),
        Layout("empty", Plain("empty.txt", "")),
        Layout("folder", With(Plain("sub/", ""), [](TestMember& m) { m.method = kMethodStored; })),
        Layout("java_descriptor", With(kCod, [](TestMember& m) { m.flags = kFlagDataDescriptor | 0x0800; })),
        Layout("descriptor_without_signature", With(kCod, [](TestMember& m) {
                   m.flags = kFlagDataDescriptor;
                   // The signature before a descriptor is optional in the format, and without it
                   // the descriptor is four bytes shorter.
                   m.descriptorSignature = false;
               })),
        Layout("infozip_extra_fields", With(kCod, [](TestMember& m) {
                   // The local block is 13 bytes and the central one 9, so the start of the data
                   // must be worked out from the local header's own extra length; the central
                   // length would land four bytes early.
                   m.localExtra = InfoZipTimeExtra(2);
                   m.centralExtra = InfoZipTimeExtra(1);
               })),
        Layout("zip64_extra_fields", With(kCod, [](TestMember& m) { m.zip64 = true; })),
        Layout("zip64_descriptor", With(kCod, [](TestMember& m) {
                   m.zip64 = true;
                   m.flags = kFlagDataDescriptor;
               })),
        Layout("zip64_end_records", kCod, "", true),
        Layout("longest_comment_quoting_an_end_record", kCod, CommentQuotingAnEndRecord())),
    [](const ::testing::TestParamInfo<LayoutCase>& testCase) { return std::string(testCase.param.description); });

// Archives written by the tools the program meets: Java's zip writer (bit 3,
// descriptors) and Info-ZIP's zip (extra fields; reading a pipe it writes
// ZIP64 local headers and end records, and descriptors when writing to one).
TEST(ZipReader, ReadsArchivesOfRealWriters) {
    // Must equal the content stored in java.zip, so the formula and the archive can only change
    // together. The bytes run 0 to 6 over and over, NULs included.
    std::string javaCod(2000, '\0');
    for (std::size_t i = 0; i < javaCod.size(); ++i) javaCod[i] = static_cast<char>(i % 7);
    const std::map<std::string, std::vector<MemberOutcome>> expected{
        {"java.zip",
         {{"Demo.cod", UNZ_OK, javaCod},
          {"Demo-1.cod", UNZ_OK, "second sibling\n"},
          {"stored.txt", UNZ_OK, "stored text\n"}}},
        {"infozip.zip",
         {{"a.txt", UNZ_OK, "alpha\n"}, {"sub/", UNZ_OK, ""}, {"sub/b.cod", UNZ_OK, std::string(3000, 'x')}}},
        {"infozip_stream.zip", {{"-", UNZ_OK, "streamed data\n"}}},
        {"infozip_pipe.zip", {{"-", UNZ_OK, "piped data\n"}}},
    };
    for (const auto& [file, members] : expected) {
        EXPECT_EQ(ReadAll(ReadFile(std::filesystem::path(UNZDLL_TESTDATA) / file)), members) << file;
    }
}

struct BrokenCase {
    const char* description;
    std::string archive;
    UnzipErrorCode code;
};

// Built afresh on each call. The cases below take an offset from one call and patch the result of
// another, which works because equal input gives equal bytes.
std::string TwoMembers() { return Zip({Plain("a.txt", "alpha"), Plain("b.txt", "beta")}); }

// Holds only for an archive without a comment, where the end record is the last 22 bytes.
std::size_t EndOffset(const std::string& archive) { return archive.size() - kEndSize; }

// Works on its own copy of the archive. A width of 2 writes the low 16 bits of the value; any
// other width writes all 32.
std::string Patched(std::string archive, std::size_t offset, std::uint32_t value, int width) {
    width == 2 ? PutU16(archive, offset, static_cast<std::uint16_t>(value)) : PutU32(archive, offset, value);
    return archive;
}

std::string Zip64WithoutItsExtraField() {
    ZipBuilder builder;
    builder.Add(With(Plain("a.txt", "alpha"), [](TestMember& m) { m.zip64 = true; }));
    std::string archive = builder.Finish();
    // The directory starts where the local bytes end; 46 bytes of fixed header and the 5 of
    // "a.txt" lead to the id of the extra field. Another id there hides the ZIP64 sizes while the
    // 32-bit fields still carry the marker. A name of another length needs another number than 5.
    PutU16(archive, builder.LocalBytes().size() + kCentralHeaderSize + 5, 0x9999);
    return archive;
}

std::string Zip64EndRecordOutside() {
    ZipBuilder builder;
    builder.Add(Plain("a.txt", "alpha"));
    std::string archive = builder.Finish({}, true);
    // The 20-byte locator stands right before the end record and its offset field starts at byte
    // 8, hence 12 back. Only the low half of the 64-bit field is overwritten, enough to point far
    // past this small archive.
    PutU32(archive, EndOffset(archive) - 12, 0x7FFFFFFF);  // the locator's offset field
    return archive;
}

void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.description; }

class RefusesBrokenDirectories : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RefusesBrokenDirectories, WithOneFaultForTheArchive) {
    const std::vector<MemberOutcome> expected{{"", GetParam().code, ""}};
    EXPECT_EQ(ReadAll(GetParam().archive), expected);
}

// Offsets into the end record: 4 is the disk number, 8 and 10 the two entry counts, 16 the
// directory offset, 20 the comment length. Both counts are raised to 3 so that they still agree
// and only the absent third entry betrays them. Cutting 30 bytes removes the end record and the
// last 8 bytes of the directory, yet the file still begins like a zip, so it counts as damaged and
// not as no zip.
INSTANTIATE_TEST_SUITE_P(
    ZipReader, RefusesBrokenDirectories,
    ::testing::Values(
        BrokenCase{"empty_file", "", UNZ_ERR_NOT_ZIP},
        BrokenCase{"garbage", std::string(3000, '\x5A'), UNZ_ERR_NOT_ZIP},
        BrokenCase{"comment_longer_than_the_file", Patched(TwoMembers(), EndOffset(TwoMembers()) + 20, 5, 2),
                   UNZ_ERR_DAMAGED},
        BrokenCase{"truncated", TwoMembers().substr(0, TwoMembers().size() - 30), UNZ_ERR_DAMAGED},
        BrokenCase{"multi_disk", Patched(TwoMembers(), EndOffset(TwoMembers()) + 4, 1, 2), UNZ_ERR_DAMAGED},
        BrokenCase{"directory_beyond_the_end", Patched(TwoMembers(), EndOffset(TwoMembers()) + 16, 0x10000, 4),
                   UNZ_ERR_DAMAGED},
        BrokenCase{"entry_count_too_high", Patched(Patched(TwoMembers(), EndOffset(TwoMembers()) + 8, 3, 2),
                                                   EndOffset(TwoMembers()) + 10, 3, 2),
                   UNZ_ERR_DAMAGED},
        BrokenCase{"entry_runs_past_the_directory", Patched(TwoMembers(), TwoMembers().find("PK\x01\x02") + 28, 900, 2),
                   UNZ_ERR_DAMAGED},
        BrokenCase{"zip64_marker_without_its_extra_field", Zip64WithoutItsExtraField(), UNZ_ERR_DAMAGED},
        BrokenCase{"zip64_end_record_outside", Zip64EndRecordOutside(), UNZ_ERR_DAMAGED}),
    [](const ::testing::TestParamInfo<BrokenCase>& testCase) { return std::string(testCase.param.description); });

// The local header must tell the same story as the directory; only with
// bit 3 may it leave sizes and CRC out.
TEST(ZipReader, RefusesLocalHeadersThatDisagree) {
    const std::string archive = Zip({Plain("a.txt", "alpha")});
    const std::string withDescriptor = Zip({With(Plain("a.txt", "alpha"), [](TestMember& m) {
        m.flags = kFlagDataDescriptor;
    })});
    // Each case but the last makes one field contradict its counterpart. Byte 42 of a central
    // entry holds the local header's offset, and 3 points inside the first header, where no
    // signature stands. The last case repeats the CRC change with bit 3 set, where the local value
    // does not count.
    const struct {
        const char* description;
        std::string archive;
        UnzipErrorCode code;
    } cases[] = {
        {"other name", Patched(archive, kLocalName, 'b', 2), UNZ_ERR_DAMAGED},
        {"other method", Patched(archive, kLocalMethod, kMethodStored, 2), UNZ_ERR_DAMAGED},
        {"encryption only locally", Patched(archive, kLocalFlags, kFlagEncrypted, 2), UNZ_ERR_DAMAGED},
        {"other CRC", Patched(archive, kLocalCrc, 1234, 4), UNZ_ERR_DAMAGED},
        {"no local header there", Patched(archive, archive.find("PK\x01\x02") + 42, 3, 4), UNZ_ERR_DAMAGED},
        {"other CRC, descriptor flag", Patched(withDescriptor, kLocalCrc, 1234, 4), UNZ_OK},
    };
    for (const auto& c : cases) {
        const std::vector<MemberOutcome> outcome = ReadAll(c.archive);
        // Stops the test here on a wrong count, since the next line reads the first element.
        ASSERT_EQ(outcome.size(), 1u) << c.description;
        EXPECT_EQ(outcome[0].code, c.code) << c.description;
    }
}

// The known zip-bomb forms: many entries sharing one local header, a local
// header quoted inside another member's data, sizes past what the archive
// holds. Members clear of them still read.
TEST(ZipReader, RefusesOverlappingAndOversizedMembers) {
    const TestMember shared = Plain("shared.txt", "shared");
    ZipBuilder sharing;
    const std::uint64_t sharedOffset = sharing.Add(shared);
    // Adds a second directory entry for the same local header without writing more local bytes.
    // Both entries must be refused, not just the later one.
    sharing.AddCentralEntry(shared, sharedOffset);
    sharing.Add(Plain("clear.txt", "clear"));
    EXPECT_EQ(ReadAll(sharing.Finish()), (std::vector<MemberOutcome>{{"shared.txt", UNZ_ERR_BOMB, ""},
                                                                       {"shared.txt", UNZ_ERR_BOMB, ""},
                                                                       {"clear.txt", UNZ_OK, "clear"}}));

    ZipBuilder inner;
    const TestMember quoted = Plain("quoted.txt", "quoted");
    inner.Add(quoted);
    ZipBuilder quoting;
    quoting.Add(Plain("clear.txt", "clear"));
    // Stored, so that the inner local header appears byte for byte in the archive; deflating would
    // hide it.
    const TestMember outer = With(Plain("outer.txt", inner.LocalBytes()), [](TestMember& m) { m.method = kMethodStored; });
    const std::uint64_t outerOffset = quoting.Add(outer);
    // The offset of outer's first data byte: past its fixed local header and its name, there being
    // no extra field. The quoted header begins exactly there.
    quoting.AddCentralEntry(quoted, outerOffset + kLocalName + outer.name.size());
    EXPECT_EQ(ReadAll(quoting.Finish()), (std::vector<MemberOutcome>{{"clear.txt", UNZ_OK, "clear"},
                                                                      {"outer.txt", UNZ_ERR_BOMB, ""},
                                                                      {"quoted.txt", UNZ_ERR_BOMB, ""}}));

    // With a data descriptor only the directory gives the compressed size.
    const std::string archive = Zip({Plain("a.txt", "alpha"), With(Plain("b.txt", "beta"), [](TestMember& m) {
                                         m.flags = kFlagDataDescriptor;
                                     })});
    // Searching from one byte past the first match finds the second entry, that of b.txt.
    const std::size_t secondEntry = archive.find("PK\x01\x02", archive.find("PK\x01\x02") + 1);
    const std::size_t compressedSizeField = secondEntry + 20;
    // The first size runs past the end of the archive. The second stays inside the file but
    // reaches into the directory, so comparing with the file size alone would let it through.
    for (const std::uint32_t compressedSize : {0x7FFFFFFFu, 60u}) {
        EXPECT_EQ(ReadAll(Patched(archive, compressedSizeField, compressedSize, 4)),
                  (std::vector<MemberOutcome>{{"a.txt", UNZ_OK, "alpha"}, {"b.txt", UNZ_ERR_BOMB, ""}}))
            << "compressed size " << compressedSize;
    }
}

}  // namespace
}  // namespace unzdll_test
