/*
 * Runs CheckFolder on entries built in memory and compares the findings, as "FILE: text" lines,
 * with the exact lines expected. Small builders make the COD files, archives and descriptors, and
 * Shown turns the findings into text. Two tests go through tables of cases, one for the COD files
 * among themselves and one for a descriptor against a fixed pair of files. The others cover the
 * Chinese wording, and the order of findings together with the number of reads. The language is
 * shared state, which the fixture sets before each test and sets back after it.
 */
#include "cod/folder_check.h"

#include <gtest/gtest.h>

#include "jad/descriptor.h"
#include "platform/language.h"
#include "tests/support/cod_writer.h"
#include "tests/support/zip_writer.h"

namespace {

// The findings' English, which the cases below spell out.
class FolderCheck : public ::testing::Test {
protected:
    void SetUp() override { platform::SetCurrentLanguage(platform::Language::English); }
    // Sets Chinese whatever the test chose, so no test's language carries over into the next.
    void TearDown() override { platform::SetCurrentLanguage(platform::Language::Chinese); }
};

using testing_support::MakeCod;

// The lambda holds its own copy of the bytes, so the entry does not depend on the caller's string.
// Passing nullopt stands for a file that cannot be read.
FolderEntry Entry(const char* name, FolderEntryKind kind, std::optional<std::string> bytes) {
    return {name, kind, [bytes] { return bytes; }};
}

FolderEntry Cod(const char* name, std::optional<std::string> bytes) { return Entry(name, FolderEntryKind::Cod, bytes); }

// A module named after its file.
FolderEntry Module(const char* name) {
    std::string stem = name;
    // Cuts at the last period, so "a.b.cod" holds the module "a.b" and draws no finding about its
    // module name, only about its periods.
    return Cod(name, MakeCod({{stem.substr(0, stem.rfind('.')), "1.0"}}));
}

FolderEntry Jad(const char* name, std::optional<std::string> text) {
    return Entry(name, FolderEntryKind::Descriptor, text);
}

const std::string kDemo = MakeCod({{"Demo", "1.0"}});
// Named for Demo-1.cod, as kDemo is for Demo.cod, so the two files draw no findings of their own
// in the descriptor cases.
const std::string kDemo1 = MakeCod({{"Demo-1", "1.0"}, {{"Demo", "1.0"}}});

// Writes the lines for one COD file with the project's own descriptor writer, so the checker is
// tested on what that writer produces. An empty number gives the attributes without a suffix, and
// "1" gives them "-1". Size and hash come from the bytes passed, so the pair is right until a case
// alters it.
std::string Pair(const char* name, const char* number, const std::string& bytes, bool withHash = true) {
    auto hash = withHash ? platform::Sha1Of(bytes) : std::nullopt;
    return DescriptorCodPair(name, number, static_cast<uint32_t>(bytes.size()), hash).bytes();
}

const std::string kHead = DescriptorHead({"Demo", "Demo", "Demo", "1.0"}).bytes();

// Keeps the order CheckFolder returns, so the comparisons test the order of findings as well as
// their wording.
std::vector<std::string> Shown(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> lines;
    for (const Finding& finding : CheckFolder(entries)) lines.push_back(finding.file.bytes() + ": " + finding.text.bytes());
    return lines;
}

using Lines = std::vector<std::string>;

// Has no readable descriptor in any case, so the findings come from the COD files' names and
// contents alone, apart from the one for a descriptor that cannot be read.
TEST_F(FolderCheck, NamesModulesAndSiblings) {
    // The run's length is the count of distinct numbers. Siblings 3, 1, 0 and the 23-digit one
    // make four, so 3 passes although 2 is absent, while 0 and the long number fail. With only 3
    // and 1 the run is 1 to 2, and 3 fails. Demo-01 and Demo-1 share one number, so with Demo-002
    // the run is 1 to 2 and nothing is outside it.
    const struct {
        const char* what;
        std::vector<FolderEntry> entries;
        // The complete list: an empty one means the folder must draw no finding at all.
        Lines expected;
    } cases[] = {
        {"an application and its siblings", {Module("Demo.cod"), Module("Demo-1.cod"), Module("Demo-2.cod")}, {}},
        {"more than one period",
         {Cod("Demo.v2.cod", MakeCod({{"Demo.v2", "1"}}))},
         {"Demo.v2.cod: the device refuses a name with more than one period: rename it with only the period before "
          "the extension"}},
        {"not a module",
         {Cod("Demo.cod", "RIM-COD-URL: x"), Cod("Demo-1.cod", kDemo.substr(0, 30))},
         {"Demo.cod: is neither a module nor a sibling archive (the file begins neither as a module (DE C0 FF FF) "
          "nor as a sibling archive (PK 03 04)): replace it with the file as it was built",
          "Demo-1.cod: is neither a module nor a sibling archive (the file is shorter than the 44-byte module "
          "header): replace it with the file as it was built"}},
        {"a module named unlike its file",
         {Cod("Demo.cod", MakeCod({{"Other", "1"}})), Cod("Demo-1.cod", MakeCod({{"demo-1", "1"}}))},
         {"Demo.cod: holds the module Other: rename the file Other.cod",
          "Demo-1.cod: holds the module demo-1: rename the file demo-1.cod"}},
        {"leading zeros and a repeated number",
         {Module("Demo.cod"), Module("Demo-01.cod"), Module("Demo-1.cod"), Module("Demo-002.cod")},
         {"Demo-01.cod: sibling number 01 has a leading zero: rename the file Demo-1.cod",
          "Demo-1.cod: has the same sibling number as Demo-01.cod: keep only one of them",
          "Demo-002.cod: sibling number 002 has a leading zero: rename the file Demo-2.cod"}},
        {"numbers that do not run 1, 2, 3",
         {Module("Demo.cod"), Module("Demo-3.cod"), Module("Demo-1.cod"), Module("Demo-0.cod"),
          Module("Demo-99999999999999999999999.cod")},
         {"Demo-0.cod: sibling number 0 is outside the run 1 to 4: number the siblings 1, 2, 3 and so on without gaps",
          "Demo-99999999999999999999999.cod: sibling number 99999999999999999999999 is outside the run 1 to 4: "
          "number the siblings 1, 2, 3 and so on without gaps"}},
        {"a gap", {Module("Demo.cod"), Module("Demo-3.cod"), Module("Demo-1.cod")},
         {"Demo-3.cod: sibling number 3 is outside the run 1 to 2: number the siblings 1, 2, 3 and so on without gaps"}},
        {"siblings counted per application", {Module("Demo-1.cod"), Module("Tool-2.cod"), Module("Tool-1.cod")}, {}},
        {"a packed archive beside its extracted siblings",
         {Cod("Demo.cod", testing_support::MakeZip({{"Demo.cod", kDemo}, {"Demo-1.cod", kDemo1}}, false)),
          Module("Demo-1.cod")},
         {"Demo.cod: is a packed sibling archive beside extracted siblings: keep either the archive or the extracted "
          "files"}},
        {"a packed archive alone", {Cod("Demo.cod", testing_support::MakeZip({{"Demo.cod", kDemo}}, false))}, {}},
        {"two applications",
         {Module("Demo.cod"), Module("Demo-1.cod"), Module("Tool.cod"), Cod("Game.cod", "PK\x03\x04")},
         {"Tool.cod: is a second application in this folder beside Demo.cod: give each application a folder of its own",
          "Game.cod: is a second application in this folder beside Demo.cod: give each application a folder of its own"}},
        {"files that cannot be read",
         {Cod("Demo.cod", std::nullopt), Jad("Demo.jad", std::nullopt)},
         {"Demo.cod: cannot be read: check that it is a file you may read",
          "Demo.jad: cannot be read: check that it is a file you may read"}},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the label tells which case
    // failed.
    for (const auto& c : cases) EXPECT_EQ(Shown(c.entries), c.expected) << c.what;
}

// The reader's reason speaks the finding's language, the entry it names too.
TEST_F(FolderCheck, ReasonsInChinese) {
    // Overrides the English set by the fixture; both the finding and the reason inside it must
    // follow.
    platform::SetCurrentLanguage(platform::Language::Chinese);
    std::string noOwnNameEntry = kDemo;
    // Damages one byte of the data section, so that the reader refuses the file with a reason that
    // names an entry. That reason is put together from parts, and both parts must come out in
    // Chinese.
    noOwnNameEntry[testing_support::CodDataStart(noOwnNameEntry) + 5] = '\xFF';
    EXPECT_EQ(Shown({Cod("Demo.cod", "abc"), Cod("Demo-1.cod", noOwnNameEntry)}),
              (Lines{"Demo.cod: 既不是模块也不是兄弟文件的压缩包（文件太短，不可能是模块）：请换成原本编译出的文件",
                     "Demo-1.cod: 既不是模块也不是兄弟文件的压缩包（模块名称 0 的表项超出了数据段的末尾）："
                     "请换成原本编译出的文件"}));
}

// Each case changes one thing in a descriptor that otherwise fits the two files, so the expected
// lines show all that the change causes. Changing a URL causes two: the name it now gives is not
// in the folder, and the file it used to give is no longer named.
TEST_F(FolderCheck, DescriptorAgainstTheFiles) {
    const std::string goodPairs = Pair("Demo.cod", "", kDemo) + Pair("Demo-1.cod", "1", kDemo1);
    // Without hashes, a case can add a RIM-COD-SHA1 line of its own without it counting as a
    // repeat.
    const std::string sizesOnly = Pair("Demo.cod", "", kDemo, false) + Pair("Demo-1.cod", "1", kDemo1, false);
    const std::string demoSize = std::to_string(kDemo.size());
    // Changes the first occurrence only. If the text is not there, find gives npos and replace
    // throws, so a case cannot pass by checking an unaltered descriptor.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Text added to a finished descriptor starts with a newline so that it stands on a line of its
    // own; a blank line this may leave has no colon and is skipped. The CR LF case puts the
    // carriage return at the end of the line before the size, where it must not become part of
    // that line's value. The extra "00" in a hash makes 42 digits instead of 40, which is reported
    // as a mismatch.
    const struct {
        const char* what;
        std::string jad;
        Lines expected;
    } cases[] = {
        {"as written with hashes", kHead + goodPairs, {}},
        {"as written without hashes", kHead + sizesOnly, {}},
        {"CR LF line ends and blanks around values", replaced(kHead + sizesOnly, "\nRIM-COD-Size: ", "\r\nRIM-COD-Size:  "), {}},
        {"a size that differs",
         replaced(kHead + goodPairs, "RIM-COD-Size: " + demoSize, "RIM-COD-Size: 12"),
         {"Demo.jad: gives RIM-COD-Size as 12, but Demo.cod has " + demoSize + " bytes: run jadgen on this folder again"}},
        {"a size that is no number",
         replaced(kHead + sizesOnly, "RIM-COD-Size: " + demoSize, "RIM-COD-Size: 0x" + demoSize),
         {"Demo.jad: gives RIM-COD-Size as 0x" + demoSize + ", but Demo.cod has " + demoSize +
          " bytes: run jadgen on this folder again"}},
        {"a hash that differs",
         replaced(kHead + goodPairs, "RIM-COD-SHA1-1: ", "RIM-COD-SHA1-1: 00 "),
         {"Demo.jad: RIM-COD-SHA1-1 does not match Demo-1.cod: run jadgen with --sha1 on this folder again"}},
        {"a hash in capitals without spaces",
         kHead + sizesOnly + "\nRIM-COD-SHA1: " + [&] {
             // Spells the correct digest in the other accepted form, capitals with no blanks, so
             // it must match and give no finding.
             std::string hex;
             const CString spelled = DescriptorSha1Text(*platform::Sha1Of(kDemo));
             // The cast to unsigned char is needed because toupper is undefined for negative
             // values other than EOF.
             for (char ch : spelled.bytes())
                 if (ch != ' ') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             return hex;
         }(),
         {}},
        {"a URL naming a file that is not there",
         kHead + sizesOnly + "\nRIM-COD-URL-2: Demo-2.cod\nRIM-COD-Size-2: 5",
         {"Demo.jad: RIM-COD-URL-2 names Demo-2.cod, which is not in this folder: run jadgen on this folder again"}},
        {"a URL that climbs out of the folder",
         replaced(kHead + sizesOnly, "RIM-COD-URL: Demo.cod", "RIM-COD-URL: ../Demo.cod"),
         {"Demo.jad: RIM-COD-URL names ../Demo.cod, which is not in this folder: run jadgen on this folder again",
          "Demo.jad: does not name Demo.cod: run jadgen on this folder again"}},
        {"a size missing and one without its URL",
         replaced(kHead + sizesOnly, "RIM-COD-Size-1: ", "RIM-COD-Size-3: "),
         {"Demo.jad: has no RIM-COD-Size-1 for Demo-1.cod: run jadgen on this folder again",
          "Demo.jad: gives RIM-COD-Size-3 but no RIM-COD-URL-3: run jadgen on this folder again"}},
        {"a file the descriptor does not name", kHead + Pair("Demo.cod", "", kDemo),
         {"Demo.jad: does not name Demo-1.cod: run jadgen on this folder again"}},
        {"an attribute given twice", kHead + sizesOnly + "\nRIM-COD-Size-1: 1",
         {"Demo.jad: gives RIM-COD-Size-1 more than once: run jadgen on this folder again"}},
    };
    for (const auto& c : cases) {
        // The descriptor stands between the two files, so it must also be checked against one
        // listed after it.
        std::vector<FolderEntry> entries = {Cod("Demo.cod", kDemo), Jad("Demo.jad", c.jad), Cod("Demo-1.cod", kDemo1)};
        EXPECT_EQ(Shown(entries), c.expected) << c.what;
    }
}

// Mixes descriptor, module, sibling and name findings in one folder. The passes make them in
// another order, with the descriptor's last, yet they must come out by entry. Within a.b.cod the
// finding about periods comes before the one about a second application.
TEST_F(FolderCheck, FindingsInListingOrderAndEachFileReadOnce) {
    int reads = 0;
    // Wraps an entry's reader so that each call is counted; the wrappers share one counter by
    // reference.
    auto counted = [&reads](FolderEntry entry) {
        // inner takes a copy of the old reader before the assignment replaces it; calling
        // entry.read from inside would call the wrapper itself.
        entry.read = [&reads, inner = entry.read] {
            ++reads;
            return inner();
        };
        return entry;
    };
    // The hash "00" is far too short to be a digest, but its presence is enough to have the files
    // hashed, and it is reported as a mismatch. Demo-2.cod is the only sibling, so the run is 1 to
    // 1 and its number lies outside.
    std::vector<FolderEntry> entries = {
        counted(Jad("Demo.jad", kHead + "\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 1\nRIM-COD-SHA1: 00")),
        counted(Module("Demo-2.cod")),
        counted(Cod("Demo.cod", MakeCod({{"Demo.x", "1"}}))),
        counted(Module("a.b.cod")),
    };
    EXPECT_EQ(Shown(entries),
              (Lines{"Demo.jad: gives RIM-COD-Size as 1, but Demo.cod has " + std::to_string(MakeCod({{"Demo.x", "1"}}).size()) +
                         " bytes: run jadgen on this folder again",
                     "Demo.jad: RIM-COD-SHA1 does not match Demo.cod: run jadgen with --sha1 on this folder again",
                     "Demo.jad: does not name Demo-2.cod: run jadgen on this folder again",
                     "Demo.jad: does not name a.b.cod: run jadgen on this folder again",
                     "Demo-2.cod: sibling number 2 is outside the run 1 to 1: number the siblings 1, 2, 3 and so on "
                     "without gaps",
                     "Demo.cod: holds the module Demo.x: rename the file Demo.x.cod",
                     "a.b.cod: the device refuses a name with more than one period: rename it with only the period "
                     "before the extension",
                     "a.b.cod: is a second application in this folder beside Demo.cod: give each application a "
                     "folder of its own"}));
    // Four entries and four reads: hashing, sizes and module checks must all work from the one
    // read of each file.
    EXPECT_EQ(reads, 4);
}

}  // namespace
