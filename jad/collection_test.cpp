#include "jad/collection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "jad/generate.h"
#include "platform/services.h"
#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileOfSize;
namespace fs = std::filesystem;

CString Path(const fs::path& path) { return CString(path.string()); }

// Only folders below the root, through subfolders that are no links, are
// reached again.
TEST(OpenApplicationFolder, ReachesOnlyFoldersBelowTheRoot) {
    TempDir top;
    fs::create_directories(top / "root" / "group" / "App");
    fs::create_directories(top / "rootless" / "App");
    platform::Services& services = platform::SystemServices();
    const CString root = Path(top / "root");
    const struct {
        fs::path folder;
        bool reached;
    } cases[] = {
        {top / "root" / "group" / "App", true},
        {top / "root", true},
        {top / "rootless" / "App", false},                // shares the root's name as a prefix
        {top / "root" / "group" / ".." / ".." / "rootless" / "App", false},
        {top / "root" / "missing", false},
        {top / "elsewhere", false},
    };
    for (const auto& test : cases) {
        platform::OpenedFolder opened(services, OpenApplicationFolder(services, root, Path(test.folder)));
        EXPECT_EQ(opened.IsOpen(), test.reached) << test.folder;
    }
}

#if !defined(_WIN32)
// A folder that the walk found, swapped for a link to another folder before
// its turn came, or with a link swapped in above it, leads nowhere: nothing
// is written into the other folder.
TEST(OpenApplicationFolder, ALinkSwappedInSinceTheWalkLeadsNowhere) {
    TempDir top;
    fs::create_directories(top / "root" / "group");
    fs::create_directories(top / "elsewhere" / "App");
    WriteFileOfSize(top / "elsewhere" / "App" / "App.cod", 100);
    fs::create_directory_symlink(top / "elsewhere" / "App", top / "root" / "group" / "App");
    fs::create_directory_symlink(top / "elsewhere", top / "root" / "linked");
    platform::Services& services = platform::SystemServices();
    for (const fs::path& folder : {top / "root" / "group" / "App", top / "root" / "linked" / "App"}) {
        platform::OpenedFolder opened(services, OpenApplicationFolder(services, Path(top / "root"), Path(folder)));
        EXPECT_FALSE(opened.IsOpen()) << folder;

        GenerateForm form{Path(folder), "App.cod\r\n", 1, "App", "1.0", "d", "v"};
        GenerateOptions options;
        options.collectionRoot = Path(top / "root");
        testing_support::messages::ShownMessages sink;
        EXPECT_NE(Generate(form, services, sink, options).result, GenerateResult::Written) << folder;
    }
    EXPECT_FALSE(fs::exists(top / "elsewhere" / "App" / "App.jad"));
}
#endif

}  // namespace
