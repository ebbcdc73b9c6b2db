/*
 * Runs whole extractions on archives built in the test and compares three things: the faults
 * reported, the files reported written, and the tree left on disk. ExtractFrom sorts the
 * reporter's calls into those lists, and a ScratchFolder must be alive first, as extraction goes
 * to the current directory, which the tests read back as Out(). The first group covers refusals,
 * damage, links and large offsets with small archives; the ExtractOnThreads group uses archives
 * big enough for several threads and expects the same results as writing members one by one.
 */
#include "unzdll/extract.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "unzdll/file_system.h"
#include "unzdll/member_name.h"
#include "unzdll/test_support.h"
#include "platform/threads.h"

namespace unzdll_test {
namespace {

namespace fs = std::filesystem;

// The part of a fault that most tests compare; the message is kept apart, so that its wording
// matters just where a test looks at it.
struct Reported {
    UnzipErrorCode code;
    std::uint32_t memberIndex;

    bool operator==(const Reported&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints a failed comparison with it,
// instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Reported& reported) {
    return out << "{code " << reported.code << ", member " << reported.memberIndex << "}";
}

// The faults reported, and the files reported written.
struct Extraction {
    // Filled together with messages, so the same index in both belongs to the same fault.
    std::vector<Reported> reported;
    std::vector<std::string> messages;
    std::vector<std::string> written;
};

// The default pattern has to take names without a dot as well: tests that use it expect "empty/"
// to be made and "link" to be refused.
Extraction ExtractFrom(const unzdll::ArchiveReader& archive, std::vector<std::string_view> patterns = {"*.*"}) {
    Extraction extraction;
    unzdll::ExtractArchive(archive, patterns,
                           [&](const unzdll::Fault& fault, std::uint32_t memberIndex, const unzdll::Progress&) {
                               // UNZ_OK marks a file put in place, with its name as the message,
                               // and is not a fault. Folder entries give no such call.
                               if (fault.code == UNZ_OK) {
                                   extraction.written.push_back(fault.message);
                                   return;
                               }
                               extraction.reported.push_back({fault.code, memberIndex});
                               extraction.messages.push_back(fault.message);
                           });
    return extraction;
}

std::vector<Reported> Extract(const std::string& archive, std::vector<std::string_view> patterns = {"*.*"}) {
    // The MemoryArchive only borrows the bytes of the string, which the caller keeps alive until
    // the extraction has returned.
    return ExtractFrom(unzdll::MemoryArchive(View(archive)), std::move(patterns)).reported;
}

std::unique_ptr<unzdll::ArchiveReader> OpenFile(const fs::path& path) {
    auto archiveOrFault = unzdll::OpenArchiveFile(path.string().c_str());
    if (auto* fault = std::get_if<unzdll::Fault>(&archiveOrFault)) ADD_FAILURE() << fault->message;
    // After a fault the variant holds no reader, so std::get throws and the test goes no further
    // with a null archive.
    return std::move(std::get<std::unique_ptr<unzdll::ArchiveReader>>(archiveOrFault));
}

// Everything but the name and the content keeps TestMember's defaults; tests change single fields
// afterwards.
TestMember Plain(std::string name, std::string content) {
    TestMember member;
    member.name = std::move(name);
    member.data = std::move(content);
    return member;
}

// Declares a CRC whatever the content is, which is how the tests make a member that decodes but
// fails its check.
TestMember WithCrc(TestMember member, std::uint32_t crc) {
    member.declaredCrc = crc;
    return member;
}

// Changes a copy and returns it, so a member can be adjusted inside the expression that adds it to
// an archive.
TestMember With(TestMember member, const std::function<void(TestMember&)>& change) {
    change(member);
    return member;
}

TEST(Extract, WritesFilesAndFoldersIntoTheCurrentDirectory) {
    ScratchFolder scratch;
    TestMember folder = Plain("empty/", "");
    folder.method = unzdll::kMethodStored;
    // The string from Zip is a temporary that the archive only points into; it lives to the end of
    // this full expression, which is after ExtractFrom has returned.
    Extraction extraction = ExtractFrom(unzdll::MemoryArchive(View(Zip(
        {Plain("App.cod", "cod"), folder, Plain("sub/deep/App-1.cod", "sibling"), Plain("win\\style.txt", "backslashes")}))));
    EXPECT_EQ(extraction.reported, std::vector<Reported>{});
    // Names are reported as the archive spells them, backslash included, while the disk gets
    // win/style.txt. The folder entry is missing here because only files are reported.
    EXPECT_EQ(extraction.written, (std::vector<std::string>{"App.cod", "sub/deep/App-1.cod", "win\\style.txt"}));

    // Folders end in a slash in this listing, and the ones made for a file's path count as well as
    // the one with its own entry.
    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"App.cod", "empty/", "sub/", "sub/deep/",
                                                               "sub/deep/App-1.cod", "win/", "win/style.txt"}));
    EXPECT_EQ(ReadFile(scratch.Out() / "sub/deep/App-1.cod"), "sibling");
    EXPECT_EQ(ReadFile(scratch.Out() / "win/style.txt"), "backslashes");
}

// A member whose content fails its checks ends the extraction there: it
// leaves nothing of itself, no new file and no temporary one, the good file
// an earlier run left stays as it was, and no later member is written.
TEST(Extract, StopsAtTheFirstMemberThatFailsItsChecks) {
    TestMember bomb = Plain("bomb.cod", std::string(100'000, 'b'));
    // Declares 10 bytes for content of 100,000, so decoding has to stop at the declared size
    // instead of trusting the data.
    bomb.declaredSize = 10;
    const struct {
        const char* description;
        TestMember failing;
        UnzipErrorCode code;
    } cases[] = {
        {"CRC", WithCrc(Plain("kept.cod", "newer"), 1), UNZ_ERR_CHECK},
        {"more than its declared size", [&] {
             // Renamed to the file that already exists, so that this case too shows whether the
             // older content survives.
             TestMember kept = bomb;
             kept.name = "kept.cod";
             return kept;
         }(), UNZ_ERR_BOMB},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        WriteFile(scratch.Out() / "kept.cod", "older good file");
        // The failing member has index 1. The last one has a wrong CRC as well, so an extraction
        // that went on would report a second fault.
        const Extraction extraction = ExtractFrom(unzdll::MemoryArchive(View(
            Zip({Plain("first.cod", "first"), c.failing, Plain("later.cod", "later"), WithCrc(Plain("bad.cod", "x"), 2)}))));

        EXPECT_EQ(extraction.reported, (std::vector<Reported>{{c.code, 1}})) << c.description;
        EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"first.cod", "kept.cod"})) << c.description;
        // A file is put in place only after its content has passed, so the old one is still there
        // when the check fails.
        EXPECT_EQ(ReadFile(scratch.Out() / "kept.cod"), "older good file") << c.description;
        ASSERT_EQ(extraction.messages.size(), 1u);
        EXPECT_TRUE(extraction.messages[0].starts_with("Cannot extract \"kept.cod\": "));
        EXPECT_TRUE(extraction.messages[0].ends_with(". Nothing more is extracted.")) << extraction.messages[0];
    }
}

// Every hostile name refuses the whole archive: the good member beside it
// is not written either, and nothing lands outside the target folder.
TEST(Extract, HostileNamesRefuseTheArchive) {
    ScratchFolder scratch;
    const std::string victim = (scratch.Root() / "victim").string();
    // One entry holds a NUL, so its length of 15 is given; without it the string would end after
    // "victim". No entry depends on the platform, so the drive form must be refused on Unix too.
    const std::string hostile[] = {
        "../victim", victim, "\\victim", "C:victim", "a/../../victim", "a\\..\\..\\victim",
        std::string("victim\0/../../x", 15), "",
    };
    for (const std::string& name : hostile) {
        EXPECT_EQ(Extract(Zip({Plain("good.cod", "good"), Plain(name, "evil"), Plain("more.cod", "more")})),
                  (std::vector<Reported>{{UNZ_ERR_NAME, 1}}))
            << unzdll::PrintableName(name);
        // Listing the root rather than the target shows both kinds of damage at once: a file that
        // escaped, and a good member written before the refusal. All names can share one folder
        // because none of them may change it.
        EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"out/"})) << unzdll::PrintableName(name);
    }
}

// However many members are refused, one report names the first and counts
// them all.
TEST(Extract, ManyRefusedMembersGiveOneReport) {
    ScratchFolder scratch;
    TestMember climbing = Plain("../x", "x");
    climbing.method = unzdll::kMethodStored;
    TestMember link = Plain("link", "/etc/passwd");
    link.method = unzdll::kMethodStored;
    // The high byte names Unix as the host, which gives the upper half of the external attributes
    // the meaning of a file mode; 0120777 there is a symbolic link.
    link.versionMadeBy = 3 << 8 | 30;
    link.externalAttributes = 0120777u << 16;
    std::vector<TestMember> members{Plain("good.cod", "good"), link};
    // With the link this makes 70,001 refused members, more than 16 bits can count: a count cut to
    // 16 bits would read 4465 in the message.
    members.insert(members.end(), 70'000, climbing);

    const Extraction extraction = ExtractFrom(unzdll::MemoryArchive(View(Zip(members))));
    // The link comes before the climbing names, so its code and index are the ones reported. The
    // order of the members decides, not the kind of fault.
    EXPECT_EQ(extraction.reported, (std::vector<Reported>{{UNZ_ERR_LINK, 1}}));
    EXPECT_EQ(extraction.messages,
              std::vector<std::string>{"Cannot extract \"link\": it is stored as a symbolic link, which is not made. "
                                       "It is the first of 70001 members refused; nothing is extracted."});
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{});

    // A single refusal takes the other wording, without a number.
    EXPECT_EQ(ExtractFrom(unzdll::MemoryArchive(View(Zip({Plain("good.cod", "good"), climbing})))).messages,
              std::vector<std::string>{"Cannot extract \"../x\": its name climbs out of the target folder through "
                                       "\"..\". It is the archive's only member refused; nothing is extracted."});
}

// Members whose bytes overlap refuse the archive before any member, even
// one clear of them, is written.
TEST(Extract, OverlappingMembersRefuseTheArchive) {
    ScratchFolder scratch;
    const TestMember shared = Plain("shared.cod", "shared");
    ZipBuilder builder;
    builder.Add(Plain("clear.cod", "clear"));
    const std::uint64_t sharedOffset = builder.Add(shared);
    // A second directory entry for the same local data: the members at index 1 and 2 now claim the
    // same bytes, though the data is stored once.
    builder.AddCentralEntry(shared, sharedOffset);

    // The report names the first of the two that overlap. The clear member at index 0 is sound,
    // but all checks come before the first write.
    EXPECT_EQ(Extract(builder.Finish()), (std::vector<Reported>{{UNZ_ERR_BOMB, 1}}));
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{});
}

// Members that would not fit the free space are refused before anything is
// written, also when the sum of their sizes does not fit in 64 bits.
TEST(Extract, MembersLargerThanTheFreeSpaceRefuseTheArchive) {
    // Just 4 bytes are stored, however much is declared. ZIP64 is needed because the classic size
    // fields have 32 bits.
    const auto claiming = [](std::string name, std::uint64_t size) {
        TestMember member = Plain(std::move(name), "tiny");
        member.zip64 = true;
        member.declaredSize = size;
        return member;
    };
    const struct {
        const char* description;
        std::vector<TestMember> members;
    } cases[] = {
        {"2^62 bytes", {Plain("first.cod", "first"), claiming("huge.cod", std::uint64_t{1} << 62)}},
        {"2^63 bytes twice",
         {claiming("a.cod", std::uint64_t{1} << 63), claiming("b.cod", std::uint64_t{1} << 63), Plain("c.cod", "c")}},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        const Extraction extraction = ExtractFrom(unzdll::MemoryArchive(View(Zip(c.members))));
        // The fault concerns the sum, so it carries no member. It also comes before any decoding,
        // which is why the false sizes are not reported as such.
        EXPECT_EQ(extraction.reported, (std::vector<Reported>{{UNZ_ERR_WRITE, UNZ_NO_MEMBER}})) << c.description;
        ASSERT_EQ(extraction.messages.size(), 1u);
        EXPECT_TRUE(extraction.messages[0].starts_with("The archive's members need ")) << extraction.messages[0];
        EXPECT_TRUE(extraction.messages[0].ends_with(" bytes free in the target folder; nothing is extracted."));
        EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{}) << c.description;
    }
}

// Reads through the real file, but first cuts it short to cutTo bytes, as
// another program might, on the first read that starts in [from, to).
class ShrinkingArchive final : public unzdll::ArchiveReader {
public:
    // Order matters here: the base takes the size before path is moved from, and path_ must stay
    // declared before file_, which is opened through it.
    ShrinkingArchive(fs::path path, std::uint64_t from, std::uint64_t to, std::uint64_t cutTo)
        : ArchiveReader(fs::file_size(path)), path_(std::move(path)), file_(OpenFile(path_)), from_(from), to_(to),
          cutTo_(cutTo) {}

    std::optional<unzdll::Fault> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        // The cut depends on where a read starts, so one that begins before from_ and runs into
        // the range leaves the file alone. The size test makes the cut happen once and keeps
        // resize_file from lengthening a shorter file. Size() still gives the old size, as for a
        // real archive cut after opening.
        if (offset >= from_ && offset < to_ && fs::file_size(path_) > cutTo_) fs::resize_file(path_, cutTo_);
        return file_->ReadAt(offset, out);
    }

private:
    fs::path path_;
    std::unique_ptr<unzdll::ArchiveReader> file_;
    std::uint64_t from_;
    std::uint64_t to_;
    std::uint64_t cutTo_;
};

#if !defined(_WIN32)  // Windows shuts writers out while the archive is read.
// An archive that shrinks under the reads is a damaged archive: one report,
// and no file, finished or temporary, of the member being read.
TEST(Extract, ArchiveThatShrinksWhileReadIsDamaged) {
    // Stored data takes as many bytes in the archive as the content has, so the offsets in the
    // cases below do lie inside big.cod.
    const auto stored = [](TestMember& m) { m.method = unzdll::kMethodStored; };
    constexpr std::uint64_t kBigSize = 600'000;
    ZipBuilder builder;
    builder.Add(Plain("small.cod", "small"));
    // This is where the member's local header starts. The first case begins one byte later, so
    // reading the header at this very offset does not trigger the cut, and the shrinking waits for
    // the data.
    const std::uint64_t bigOffset = builder.Add(With(Plain("big.cod", std::string(kBigSize, 'c')), stored));
    // Keeps the end record's search clear of big.cod's data.
    builder.Add(With(Plain("after.cod", std::string(100'000, 'a')), stored));
    const std::string archive = builder.Finish();
    const struct {
        const char* description;
        std::uint64_t from;
        std::uint64_t to;
        std::set<std::string> left;
        std::uint32_t memberIndex;
    } cases[] = {
        {"in a member's data", bigOffset + 1, bigOffset + kBigSize, {"small.cod"}, 1},
        {"before the directory is read", 0, archive.size(), {}, UNZ_NO_MEMBER},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // Kept beside the target folder, not in it, so the archive does not appear in the listing
        // of what was extracted.
        const fs::path path = scratch.Root() / "App.zip";
        WriteFile(path, archive);
        // Cutting 1000 bytes past big.cod's start leaves small.cod whole, so it can still be
        // extracted in the first case.
        const Extraction extraction = ExtractFrom(ShrinkingArchive(path, c.from, c.to, bigOffset + 1000));
        EXPECT_EQ(extraction.reported, (std::vector<Reported>{{UNZ_ERR_DAMAGED, c.memberIndex}})) << c.description;
        // A failed read is reported bare, without "Cannot extract" and a name, since the fault is
        // the archive's even when a member was being read.
        EXPECT_EQ(extraction.messages, std::vector<std::string>{"The archive shrank while it was read."});
        EXPECT_EQ(ListTree(scratch.Out()), c.left) << c.description;
    }
}
#endif

// Offsets past 4 GiB, which ZIP64 gives, are read as they are, also where a
// pointer is 32 bits wide. The file is sparse: its first 4 GiB are a hole.
TEST(Extract, ReadsMembersBeyondFourGiB) {
    ScratchFolder scratch;
    // Cut to 32 bits this offset would be 12345, which lies in the hole and holds zeros, so a
    // truncated offset cannot find a member by chance.
    constexpr std::uint64_t kStart = (std::uint64_t{1} << 32) + 12345;
    ZipBuilder builder(kStart);
    const auto zip64 = [](TestMember& m) { m.zip64 = true; };
    builder.Add(With(Plain("App.cod", "far away"), zip64));
    builder.Add(With(Plain("App-1.cod", std::string(300'000, 's')), zip64));
    const fs::path path = scratch.Root() / "far.zip";
    WriteFile(path, "");
    // Lengthening the empty file makes the hole; the append that follows then starts at kStart,
    // where the builder's offsets begin.
    fs::resize_file(path, kStart);
    {
        // The block closes the stream, and so flushes it, before the archive is opened for
        // reading.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::string bytes = builder.Finish({}, true);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    EXPECT_EQ(ExtractFrom(*OpenFile(path)).reported, std::vector<Reported>{});
    EXPECT_EQ(ReadFile(scratch.Out() / "App.cod"), "far away");
    EXPECT_EQ(ReadFile(scratch.Out() / "App-1.cod"), std::string(300'000, 's'));
}

TEST(Extract, SymbolicLinkMembersAreNotMade) {
    ScratchFolder scratch;
    EXPECT_EQ(Extract(Zip({Plain("plain.cod", "plain")})), std::vector<Reported>{});
    TestMember link = Plain("passwd", "/etc/passwd");
    link.method = unzdll::kMethodStored;
    link.versionMadeBy = 3 << 8 | 30;     // Unix host
    link.externalAttributes = 0120777u << 16;  // S_IFLNK
    TestMember unixFile = Plain("run.sh", "#!/bin/sh\n");
    // The same host as the link but the mode of a regular file: being made on Unix must not be
    // enough for a refusal.
    unixFile.versionMadeBy = link.versionMadeBy;
    unixFile.externalAttributes = 0100755u << 16;

    // The link refuses the whole archive, so run.sh in the final listing can only come from the
    // next extraction, where it is alone.
    EXPECT_EQ(Extract(Zip({link, unixFile})), (std::vector<Reported>{{UNZ_ERR_LINK, 0}}));
    EXPECT_EQ(Extract(Zip({unixFile})), std::vector<Reported>{});
    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"plain.cod", "run.sh"}));
}

#if !defined(_WIN32)
// A link left in the target tree must not lead a write elsewhere: a linked
// folder is refused, a link standing at a file's name is replaced.
TEST(Extract, ExistingLinksAreNotFollowed) {
    ScratchFolder scratch;
    fs::create_directory(scratch.Root() / "elsewhere");
    WriteFile(scratch.Root() / "target.cod", "untouched");
    fs::create_directory_symlink(scratch.Root() / "elsewhere", scratch.Out() / "linked");
    fs::create_symlink(scratch.Root() / "target.cod", scratch.Out() / "App.cod");

    // The archive itself is in order, so the linked folder is discovered only while writing.
    // App.cod, one member earlier, is already in place by then.
    EXPECT_EQ(Extract(Zip({Plain("App.cod", "archive's"), Plain("linked/x.cod", "x")})),
              (std::vector<Reported>{{UNZ_ERR_LINK, 1}}));
    // A folder entry takes a different route from a file, through MakeFolders, and must refuse the
    // link just the same.
    EXPECT_EQ(Extract(Zip({Plain("linked/", "")})), (std::vector<Reported>{{UNZ_ERR_LINK, 0}}));

    EXPECT_TRUE(fs::is_empty(scratch.Root() / "elsewhere"));
    EXPECT_EQ(ReadFile(scratch.Root() / "target.cod"), "untouched");
    // The new file has taken the link's place under that name; writing through the link would have
    // changed target.cod instead.
    EXPECT_FALSE(fs::is_symlink(scratch.Out() / "App.cod"));
    EXPECT_EQ(ReadFile(scratch.Out() / "App.cod"), "archive's");
}
#endif

TEST(Extract, FileInTheWayOfAFolderIsAWriteFault) {
    ScratchFolder scratch;
    WriteFile(scratch.Out() / "sub", "a file, not a folder");
    // What stands in the target folder is not part of the checks made beforehand, so this is a
    // fault of writing member 0, and later.cod is not attempted.
    EXPECT_EQ(Extract(Zip({Plain("sub/App.cod", "cod"), Plain("later.cod", "later")})),
              (std::vector<Reported>{{UNZ_ERR_WRITE, 0}}));
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{"sub"});
}

// Members the patterns leave out are neither written nor reported.
TEST(Extract, FileSpecsChooseTheMembers) {
    ScratchFolder scratch;
    // Only chosen members are checked, so the climbing name does no harm while no pattern takes
    // it. App.JAD shows that patterns ignore case.
    EXPECT_EQ(Extract(Zip({Plain("App.cod", "cod"), Plain("../evil.txt", "evil"), Plain("App.JAD", "jad"),
                           Plain("notes.txt", "notes")}),
                      {"*.cod", "*.jad"}),
              std::vector<Reported>{});
    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"App.cod", "App.JAD"}));
}


constexpr std::size_t kManyMembers = 300;

// Large enough an archive that it is written on several threads.
std::vector<TestMember> ManyMembers(const std::function<std::string(std::size_t)>& nameOf) {
    std::vector<TestMember> members;
    for (std::size_t i = 0; i < kManyMembers; ++i) {
        // Each member gets its own seed and size, so content that ended up in the wrong file can
        // be noticed. The sizes asked for run from 4000 to 15,063 and add up to 2,859,450, above
        // the 1 MiB from which threads are used.
        members.push_back(Plain(nameOf(i), Prose(static_cast<std::uint32_t>(i), 4000 + 37 * i)));
    }
    return members;
}

// Gives the tree that members should leave, in ListTree's form. "d3/m276.cod" adds "d3/" and
// "d3/m276.cod"; for "empty/" the slash is not part of the split path and is put back at the end.
// The set merges folders and names that several members share.
std::set<std::string> TreeOf(const std::vector<TestMember>& members) {
    std::set<std::string> tree;
    for (const TestMember& member : members) {
        const std::vector<std::string_view> path = unzdll::SplitMemberPath(member.name);
        std::string prefix;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) tree.insert(prefix += std::string(path[i]) + "/");
        tree.insert(prefix + std::string(path.back()) + (member.name.ends_with('/') ? "/" : ""));
    }
    return tree;
}

TEST(ExtractOnThreads, ManyMembersAreWrittenOnSeveralThreads) {
    std::uint64_t size = 0;
    for (const TestMember& member : ManyMembers([](std::size_t i) { return std::to_string(i); })) size += member.data.size();
    // With one processor no threads are started and both sides are false, so the test holds on any
    // machine.
    EXPECT_EQ(unzdll::WritingThreads(kManyMembers, size) > 1, platform::ProcessorCount() > 1);
    // Both numbers are below their thresholds of 16 files and 1 MiB.
    EXPECT_EQ(unzdll::WritingThreads(12, 700'000), 0u);
}

// Written on several threads, an archive gives the files and the reports,
// in the same order and on the calling thread, that writing its members one
// by one gives: of members of one name the last wins, folder entries make
// their folders, a file and a folder of one name clash.
TEST(ExtractOnThreads, GiveTheFilesAndReportsOfMembersWrittenInOrder) {
    ScratchFolder scratch;
    std::vector<TestMember> members =
        ManyMembers([](std::size_t i) { return "d" + std::to_string(i % 7) + "/m" + std::to_string(i) + ".cod"; });
    const auto folderEntry = [](std::string name) {
        TestMember entry = Plain(std::move(name), "");
        entry.method = unzdll::kMethodStored;
        return entry;
    };
    // Two of the three come before the failure at 250 and one after it, so the two runs below must
    // end with different winners.
    members[10].name = members[150].name = members[290].name = "dup.cod";
    members[20] = folderEntry("empty/");
    members[30] = folderEntry("made/");
    members[200].name = "made/later.cod";
    // Member 3 is d3/m3.cod, so by now d3 is a folder and a file cannot take its name.
    members[250].name = "d3";  // a folder of the same name was made before

    // Each thread has its own copy, which starts false. The lambda names it without capturing it,
    // so a report made on a writer thread would read false and fail the expectation.
    thread_local bool onCallingThread = false;
    onCallingThread = true;
    std::vector<std::string> written;
    std::vector<Reported> faults;
    std::vector<std::uint32_t> done;
    unzdll::ExtractArchive(unzdll::MemoryArchive(View(Zip(members))), std::vector<std::string_view>{},
                           [&](const unzdll::Fault& fault, std::uint32_t memberIndex, const unzdll::Progress& progress) {
                               EXPECT_TRUE(onCallingThread);
                               if (fault.code != UNZ_OK) return faults.push_back({fault.code, memberIndex});
                               written.push_back(fault.message);
                               done.push_back(progress.membersDone);
                           });

    std::vector<std::string> expected;
    std::vector<std::uint32_t> expectedDone;
    for (std::uint32_t i = 0; i < 250; ++i) {
        if (members[i].name.ends_with('/')) continue;
        expected.push_back(members[i].name);
        // Folders are counted as done but not reported: after 20 for member 19 comes 22 for member
        // 21.
        expectedDone.push_back(i + 1);
    }
    EXPECT_EQ(faults, (std::vector<Reported>{{UNZ_ERR_WRITE, 250}}));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(done, expectedDone);
    EXPECT_EQ(ListTree(scratch.Out()), TreeOf(std::vector<TestMember>(members.begin(), members.begin() + 250)));
    // Member 290 has the same name but lies beyond the failure, so 150 is the last one written.
    EXPECT_EQ(ReadFile(scratch.Out() / "dup.cod"), members[150].data);
    EXPECT_EQ(ReadFile(scratch.Out() / "made/later.cod"), members[200].data);
    EXPECT_EQ(ReadFile(scratch.Out() / "d6/m6.cod"), members[6].data);

    // Without the clash the archive goes through. Every later member moves down by one, which is
    // why 290 is looked up as 289 and m276 as 275 below.
    members.erase(members.begin() + 250);
    const Extraction again = ExtractFrom(unzdll::MemoryArchive(View(Zip(members))));
    EXPECT_EQ(again.reported, std::vector<Reported>{});
    // 300 members less the one erased and the two folder entries. The run also replaces the files
    // that the first one left.
    EXPECT_EQ(again.written.size(), kManyMembers - 3);
    EXPECT_EQ(ListTree(scratch.Out()), TreeOf(members));
    EXPECT_EQ(ReadFile(scratch.Out() / "dup.cod"), members[289].data);
    EXPECT_EQ(ReadFile(scratch.Out() / "d3/m276.cod"), members[275].data);
}

// A member in the middle that fails ends the extraction there, with the
// report that writing it in order gives: the members before it are written,
// nothing of it or after it is, neither files, nor folders, nor temporary
// files, though other threads may have written those already.
TEST(ExtractOnThreads, StopAtTheFirstMemberThatFails) {
    constexpr std::size_t kFailing = 150;
    const auto name = [](std::size_t i) {
        // The late/ folder belongs only to members after the failing one, so its presence would
        // show that a file written ahead had made its folder too early. The even ones share
        // early/, where a leftover would show as a file.
        return (i < kFailing ? "early/" : i % 2 == 0 ? "early/" : "late/") + std::to_string(i) + ".cod";
    };
    const struct {
        const char* description;
        std::function<void(TestMember&)> spoil;
        UnzipErrorCode code;
    } cases[] = {
        {"CRC", [](TestMember& m) { m.declaredCrc = 1; }, UNZ_ERR_CHECK},
        {"more than its declared size", [](TestMember& m) { m.declaredSize = 100; }, UNZ_ERR_BOMB},
        {"a file in the way of its folder", [](TestMember& m) { m.name = "blocked/x.cod"; }, UNZ_ERR_WRITE},
    };
    // Up to 8 threads may each be 4 files ahead, so members past 150 can be finished when it
    // fails.
    for (const auto& c : cases) {
        std::vector<TestMember> members = ManyMembers(name);
        c.spoil(members[kFailing]);
        // The message to expect comes from extracting the failing member alone. A single file is
        // below the threshold, so it is written on the calling thread.
        std::string oneByOne;
        {
            // Has a block of its own, so this folder is gone before the next one becomes the place
            // to extract to.
            ScratchFolder scratch;
            WriteFile(scratch.Out() / "blocked", "a file");
            const Extraction alone = ExtractFrom(unzdll::MemoryArchive(View(Zip({members[kFailing]}))));
            ASSERT_EQ(alone.messages.size(), 1u) << c.description;
            oneByOne = alone.messages[0];
        }

        ScratchFolder scratch;
        WriteFile(scratch.Out() / "blocked", "a file");
        const Extraction extraction = ExtractFrom(unzdll::MemoryArchive(View(Zip(members))));
        EXPECT_EQ(extraction.reported, (std::vector<Reported>{{c.code, static_cast<std::uint32_t>(kFailing)}}))
            << c.description;
        EXPECT_EQ(extraction.messages, std::vector<std::string>{oneByOne}) << c.description;
        const std::vector<TestMember> before(members.begin(), members.begin() + kFailing);
        // These members include no folder entries, so all 150 before the failure are reported as
        // files.
        EXPECT_EQ(extraction.written.size(), kFailing) << c.description;
        std::set<std::string> tree = TreeOf(before);
        // Made by the test itself and not by a member; it has to stay a file in all three cases.
        tree.insert("blocked");
        EXPECT_EQ(ListTree(scratch.Out()), tree) << c.description;
    }
}

}  // namespace
}  // namespace unzdll_test
