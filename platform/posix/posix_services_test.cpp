#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/services.h"

namespace {

class PosixServices : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltravik-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    platform::Services& services = platform::SystemServices();
};

TEST_F(PosixServices, SizeOfFilesOnlyAndWithoutBlocking) {
    std::ofstream(folder / "a.cod") << "12345";
    uint32_t size = 0;
    EXPECT_TRUE(services.FileSize((folder / "a.cod").c_str(), size));
    EXPECT_EQ(size, 5u);
    ASSERT_EQ(mkfifo((folder / "pipe.cod").c_str(), 0600), 0);
    EXPECT_FALSE(services.FileSize((folder / "pipe.cod").c_str(), size));
    EXPECT_FALSE(services.FileSize(folder.c_str(), size));
    EXPECT_FALSE(services.FileSize((folder / "missing.cod").c_str(), size));
}

TEST_F(PosixServices, TemporaryFileReplacesTheTarget) {
    std::ofstream(folder / "x.jad") << "old";
    CString temp;
    platform::FileHandle file = services.CreateTempFileIn(folder.c_str(), temp);
    ASSERT_NE(file, platform::kNoFile);
    EXPECT_EQ(std::filesystem::path(temp.bytes()).parent_path(), folder);
    EXPECT_TRUE(services.WriteToFile(file, "new"));
    EXPECT_TRUE(services.CloseFile(file));
    EXPECT_TRUE(services.RenameOver(temp, (folder / "x.jad").c_str()));
    std::ifstream in(folder / "x.jad");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    CString none;
    EXPECT_EQ(services.CreateTempFileIn((folder / "missing").c_str(), none), platform::kNoFile);
}

TEST_F(PosixServices, AbsolutePathsKeepLinksAndDropDots) {
    CString saved;
    ASSERT_TRUE(services.CurrentDirectory(saved));
    ASSERT_TRUE(services.ChangeDirectory(folder.c_str()));
    std::filesystem::create_directory_symlink("/tmp", folder / "link");
    EXPECT_EQ(services.AbsolutePath("link/./x//"), CString((folder / "link/x").string()));
    EXPECT_EQ(services.AbsolutePath("/a/../b/."), CString("/a/../b"));
    EXPECT_EQ(services.AbsolutePath("/"), CString("/"));
    EXPECT_FALSE(services.IsRealDirectory((folder / "link").c_str()));
    EXPECT_TRUE(services.IsRealDirectory(folder.c_str()));
    ASSERT_TRUE(services.ChangeDirectory(saved));
}

}  // namespace
