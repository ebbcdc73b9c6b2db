#include "unzdll/extract.h"

#include <gtest/gtest.h>

#include "unzdll/member_name.h"
#include "unzdll/test_support.h"

namespace unzdll_test {
namespace {

namespace fs = std::filesystem;

struct Reported {
    UnzipErrorCode code;
    std::uint32_t memberIndex;

    bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reported& reported) {
    return out << "{code " << reported.code << ", member " << reported.memberIndex << "}";
}

std::vector<Reported> Extract(const std::string& archive, std::vector<std::string_view> patterns = {"*.*"}) {
    std::vector<Reported> reported;
    unzdll::ExtractArchive(View(archive), patterns,
                           [&](const unzdll::Fault& fault, std::uint32_t memberIndex, const unzdll::Progress&) {
                               reported.push_back({fault.code, memberIndex});
                           });
    return reported;
}

TestMember Plain(std::string name, std::string content) {
    TestMember member;
    member.name = std::move(name);
    member.content = std::move(content);
    return member;
}

TestMember WithCrc(TestMember member, std::uint32_t crc) {
    member.declaredCrc = crc;
    return member;
}

TEST(Extract, WritesFilesAndFoldersIntoTheCurrentDirectory) {
    ScratchFolder scratch;
    TestMember folder = Plain("empty/", "");
    folder.method = unzdll::kMethodStored;
    EXPECT_EQ(Extract(Zip({Plain("App.cod", "cod"), folder, Plain("sub/deep/App-1.cod", "sibling"),
                           Plain("win\\style.txt", "backslashes")})),
              std::vector<Reported>{});

    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"App.cod", "empty/", "sub/", "sub/deep/",
                                                               "sub/deep/App-1.cod", "win/", "win/style.txt"}));
    EXPECT_EQ(ReadFile(scratch.Out() / "sub/deep/App-1.cod"), "sibling");
    EXPECT_EQ(ReadFile(scratch.Out() / "win/style.txt"), "backslashes");
}

// A member failing its checks leaves nothing of itself: no new file, no
// temporary one, and the good file an earlier run left stays as it was.
TEST(Extract, MembersThatFailLeaveNothingAndKeepOlderFiles) {
    ScratchFolder scratch;
    WriteFile(scratch.Out() / "kept.cod", "older good file");
    WriteFile(scratch.Out() / "replaced.cod", "older");
    TestMember bomb = Plain("bomb.cod", std::string(100'000, 'b'));
    bomb.declaredSize = 10;

    EXPECT_EQ(Extract(Zip({WithCrc(Plain("kept.cod", "newer"), 1), Plain("replaced.cod", "newer"),
                           WithCrc(Plain("new.cod", "new"), 2), bomb})),
              (std::vector<Reported>{{UNZ_ERR_CHECK, 0}, {UNZ_ERR_CHECK, 2}, {UNZ_ERR_BOMB, 3}}));

    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"kept.cod", "replaced.cod"}));
    EXPECT_EQ(ReadFile(scratch.Out() / "kept.cod"), "older good file");
    EXPECT_EQ(ReadFile(scratch.Out() / "replaced.cod"), "newer");
}

// Every hostile name is refused on its own; the good member after it is
// still written, and nothing lands outside the target folder.
TEST(Extract, HostileNamesWriteNothingOutside) {
    ScratchFolder scratch;
    const std::string victim = (scratch.Root() / "victim").string();
    const std::string hostile[] = {
        "../victim", victim, "\\victim", "C:victim", "a/../../victim", "a\\..\\..\\victim",
        std::string("victim\0/../../x", 15), "",
    };
    for (const std::string& name : hostile) {
        EXPECT_EQ(Extract(Zip({Plain(name, "evil"), Plain("good.cod", "good")})),
                  (std::vector<Reported>{{UNZ_ERR_NAME, 0}}))
            << unzdll::PrintableName(name);
        EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"out/", "out/good.cod"})) << unzdll::PrintableName(name);
    }
}

TEST(Extract, SymbolicLinkMembersAreNotMade) {
    ScratchFolder scratch;
    TestMember link = Plain("passwd", "/etc/passwd");
    link.method = unzdll::kMethodStored;
    link.versionMadeBy = 3 << 8 | 30;     // Unix host
    link.externalAttributes = 0120777u << 16;  // S_IFLNK
    TestMember unixFile = Plain("run.sh", "#!/bin/sh\n");
    unixFile.versionMadeBy = link.versionMadeBy;
    unixFile.externalAttributes = 0100755u << 16;

    EXPECT_EQ(Extract(Zip({link, unixFile})), (std::vector<Reported>{{UNZ_ERR_LINK, 0}}));
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{"run.sh"});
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

    EXPECT_EQ(Extract(Zip({Plain("linked/x.cod", "x"), Plain("linked/", ""), Plain("App.cod", "archive's")})),
              (std::vector<Reported>{{UNZ_ERR_LINK, 0}, {UNZ_ERR_LINK, 1}}));

    EXPECT_TRUE(fs::is_empty(scratch.Root() / "elsewhere"));
    EXPECT_EQ(ReadFile(scratch.Root() / "target.cod"), "untouched");
    EXPECT_FALSE(fs::is_symlink(scratch.Out() / "App.cod"));
    EXPECT_EQ(ReadFile(scratch.Out() / "App.cod"), "archive's");
}
#endif

TEST(Extract, FileInTheWayOfAFolderIsAWriteFault) {
    ScratchFolder scratch;
    WriteFile(scratch.Out() / "sub", "a file, not a folder");
    EXPECT_EQ(Extract(Zip({Plain("sub/App.cod", "cod")})), (std::vector<Reported>{{UNZ_ERR_WRITE, 0}}));
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{"sub"});
}

// Members the patterns leave out are neither written nor reported.
TEST(Extract, FileSpecsChooseTheMembers) {
    ScratchFolder scratch;
    EXPECT_EQ(Extract(Zip({Plain("App.cod", "cod"), Plain("../evil.txt", "evil"), Plain("App.JAD", "jad"),
                           Plain("notes.txt", "notes")}),
                      {"*.cod", "*.jad"}),
              std::vector<Reported>{});
    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"App.cod", "App.JAD"}));
}

}  // namespace
}  // namespace unzdll_test
