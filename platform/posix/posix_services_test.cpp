/*
 * Runs the POSIX services against a real temporary folder and checks the outcome through
 * std::filesystem and file streams. The fixture makes a fresh folder for each test, and the tests
 * open it once and then work through the handle. Links, a FIFO and swapped folders are put in the
 * way to hold the services to their rules. Tests that change the process's current directory put
 * it back before the fixture removes the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/services.h"

namespace {

class PosixServices : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltravik-services-XXXXXX").string();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty `folder`.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    platform::Services& services = platform::SystemServices();
};

// Each name in the loop fails for its own reason: a FIFO, a directory, a link without a target,
// and no entry at all.
TEST_F(PosixServices, SizeOfRegularFilesOnlyAndWithoutBlocking) {
    std::ofstream(folder / "a.cod") << "12345";
    // Nothing opens this FIFO for writing, so a blocking open inside FileSize would hang the test.
    ASSERT_EQ(mkfifo((folder / "pipe.cod").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "sub.cod");
    std::filesystem::create_symlink("missing.cod", folder / "dangling.cod");
    platform::OpenedFolder opened(services, services.OpenFolder(folder.c_str()));
    ASSERT_TRUE(opened.IsOpen());
    uint64_t size = 0;
    EXPECT_TRUE(services.FileSize(opened.get(), "a.cod", size));
    EXPECT_EQ(size, 5u);
    for (const char* name : {"pipe.cod", "sub.cod", "dangling.cod", "missing.cod"}) {
        EXPECT_FALSE(services.FileSize(opened.get(), name, size)) << name;
    }
}

TEST_F(PosixServices, TemporaryFileReplacesTheTarget) {
    std::ofstream(folder / "x.jad") << "old";
    platform::OpenedFolder opened(services, services.OpenFolder(folder.c_str()));
    CString temp;
    platform::FileHandle file = services.CreateTempFile(opened.get(), temp);
    ASSERT_NE(file, platform::kNoFile);
    EXPECT_TRUE(std::filesystem::exists(folder / temp.bytes()));
    EXPECT_TRUE(services.WriteToFile(file, "new"));
    EXPECT_TRUE(services.CloseFile(file));
    // The file is closed before the rename, the order in which a failed write can still keep the
    // old target.
    EXPECT_TRUE(services.RenameOver(opened.get(), temp, "x.jad"));
    std::ifstream in(folder / "x.jad");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    // One entry left shows that the temporary name is gone and not merely copied to x.jad.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(services.OpenFolder((folder / "missing").c_str()), platform::kNoFolder);
}

// A file, or a link, in the target's place is never replaced.
TEST_F(PosixServices, RenameNewKeepsWhatIsThere) {
    std::ofstream(folder / "kept.jad") << "kept";
    // The link's target does not exist, so a check that followed the link would wrongly find the
    // name free.
    std::filesystem::create_symlink(folder / "nowhere", folder / "link.jad");
    std::ofstream(folder / "a.tmp") << "new";
    platform::OpenedFolder opened(services, services.OpenFolder(folder.c_str()));
    for (const char* taken : {"kept.jad", "link.jad"}) EXPECT_FALSE(services.RenameNew(opened.get(), "a.tmp", taken));
    std::ifstream kept(folder / "kept.jad");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.jad"));
    // The refused renames must have left a.tmp in place, or this one would have nothing to move.
    EXPECT_TRUE(services.RenameNew(opened.get(), "a.tmp", "free.jad"));
    EXPECT_TRUE(std::filesystem::exists(folder / "free.jad"));
    EXPECT_FALSE(std::filesystem::exists(folder / "a.tmp"));
}

// A folder opened once stays the folder worked in when its path is given to
// another folder, and a link in a subfolder's place is never entered.
TEST_F(PosixServices, OpenedFoldersHoldAgainstSwaps) {
    std::filesystem::create_directory(folder / "real");
    std::filesystem::create_directory(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "link");
    platform::OpenedFolder parent(services, services.OpenFolder(folder.c_str()));
    // The link leads to a real folder, so the refusal comes from its being a link, not from a
    // missing target.
    EXPECT_EQ(services.OpenSubfolder(parent.get(), "link"), platform::kNoFolder);
    // The chosen folder itself may be a link: the user chose it.
    platform::OpenedFolder chosen(services, services.OpenFolder((folder / "link").c_str()));
    EXPECT_TRUE(chosen.IsOpen());

    platform::OpenedFolder real(services, services.OpenSubfolder(parent.get(), "real"));
    ASSERT_TRUE(real.IsOpen());
    // The swap: "real" now leads to "elsewhere", while the handle still refers to the folder now
    // called "moved". A service that went by path would put A.jad into "elsewhere".
    std::filesystem::rename(folder / "real", folder / "moved");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "real");
    CString temp;
    platform::FileHandle file = services.CreateTempFile(real.get(), temp);
    ASSERT_NE(file, platform::kNoFile);
    services.CloseFile(file);
    EXPECT_TRUE(services.RenameOver(real.get(), temp, "A.jad"));
    EXPECT_TRUE(std::filesystem::exists(folder / "moved" / "A.jad"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));

    CString saved;
    ASSERT_TRUE(services.CurrentDirectory(saved));
    ASSERT_TRUE(services.ChangeDirectory(real.get()));
    EXPECT_EQ(std::filesystem::current_path(), folder / "moved");
    // The current directory outlives the test, so it must not stay inside a folder that TearDown
    // removes.
    ASSERT_TRUE(services.ChangeDirectory(saved));
}

TEST_F(PosixServices, ListsEveryEntryWithFoldersMarked) {
    std::ofstream(folder / "a.cod") << "";
    std::filesystem::create_directory(folder / "b.cod");
    std::filesystem::create_directory_symlink(folder / "b.cod", folder / "c.cod");
    platform::OpenedFolder opened(services, services.OpenFolder(folder.c_str()));
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(services.ListFolder(opened.get(), entries));
    std::map<std::string, bool> seen;
    for (const auto& entry : entries) seen[entry.name.bytes()] = entry.isDirectory;
    // c.cod is a link to a folder and is listed as a folder, although OpenSubfolder would refuse
    // to enter it.
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"a.cod", false}, {"b.cod", true}, {"c.cod", true}}));
    // A second listing of the same handle starts again from the first entry.
    ASSERT_TRUE(services.ListFolder(opened.get(), entries));
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(PosixServices, AbsolutePathsKeepLinksAndDropDots) {
    CString saved;
    ASSERT_TRUE(services.CurrentDirectory(saved));
    ASSERT_TRUE(services.ChangeDirectory(CString(folder.string())));
    std::filesystem::create_directory_symlink("/tmp", folder / "link");
    // "x" does not exist and "link" is not replaced by /tmp: the path is handled as text.
    EXPECT_EQ(services.AbsolutePath("link/./x//"), CString((folder / "link/x").string()));
    // The ".." stays, as "a" might be a link and its parent then somewhere else.
    EXPECT_EQ(services.AbsolutePath("/a/../b/."), CString("/a/../b"));
    EXPECT_EQ(services.AbsolutePath("/"), CString("/"));
    ASSERT_TRUE(services.ChangeDirectory(saved));
}

}  // namespace
