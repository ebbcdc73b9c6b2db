// jadgen batch in its own process: where no worker process can be started
// the applications are made here, and the user is told so once; and an
// application whose folder became a link since the walk is left alone.
#include <gtest/gtest.h>

#include "jadgen/batch_application.h"
#include "jadgen/batch_command.h"
#include "platform/language.h"
#include "tests/support/fake_services.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(BatchWithoutWorkers, MakesEveryApplicationInItsOwnProcess) {
    TempDir root;
    // More applications than the three jobs, so that some thread has to go on making them after
    // its worker failed to start.
    constexpr int kApplications = 5;
    for (int i = 0; i < kApplications; ++i) {
        std::filesystem::create_directory(root / ("app" + std::to_string(i)));
        testing_support::WriteFileOfSize(root / ("app" + std::to_string(i)) / "App.cod", 100);
    }
    testing_support::FakeServices services;
    // Each thread's attempt to start a worker fails, which sends all of them to RunApplication in
    // this process.
    services.failStartOwnProgram = true;
    platform::SetCurrentLanguage(platform::Language::English);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = RunBatchCommand({"-j", "3", root.str()}, services);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Doing without workers is not a failure: the status depends only on what the applications
    // came to.
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(out.ends_with("5 written, 0 skipped, 0 failed\n")) << out;
    // Compared whole, so a second telling by another thread would fail the test, as would a
    // progress line drawn on the captured stream.
    EXPECT_EQ(err,
              "jadgen: no worker process could be started: the applications are made in this process, one "
              "extraction at a time\n");
    for (int i = 0; i < kApplications; ++i)
        EXPECT_TRUE(std::filesystem::exists(root / ("app" + std::to_string(i)) / "App.jad")) << i;
}

#if !defined(_WIN32)
TEST(BatchApplication, AFolderThatBecameALinkIsLeftAlone) {
    TempDir root;
    TempDir elsewhere;
    testing_support::WriteFileOfSize(elsewhere / "App.cod", 100);
    // Stands for a folder swapped for a link after the walk had found it: RunApplication is called
    // directly, without a walk that would pass the link by.
    std::filesystem::create_directory_symlink(elsewhere.path(), root / "App");
    platform::SetCurrentLanguage(platform::Language::English);
    GenerateOptions options;
    options.collectionRoot = CString(root.str());
    const CString folder((root / "App").string());
    ApplicationRecord record = RunApplication(folder, options, platform::SystemServices());
    EXPECT_EQ(record.outcome, BatchOutcome::Failed);
    // Only the message about the folder: the generator was never reached.
    ASSERT_EQ(record.messages.size(), 1u);
    EXPECT_EQ(record.messages[0].text.bytes(),
              folder.bytes() + " is no longer a folder of the collection (it, or a folder above it, is now a link "
                               "or gone): left alone");
    // Looks at the target of the link, where a descriptor would have landed had it been followed.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "App.jad"));
}
#endif

}  // namespace
