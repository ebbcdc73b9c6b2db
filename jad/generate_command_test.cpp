/*
 * Clicks through the generator dialog in a headless window and checks the messages OnOK shows and
 * the files it leaves. A typical test queues a folder as the browser's answer, clicks browse so
 * the dialog lists its .cod files, types over some boxes and clicks OK. The browse has to come
 * before OK, because OnOK stops at an empty list; one test sets the dialog's members by hand
 * instead. Failures of the disk come either from a real obstacle in the folder or from a
 * FakeServices put in place before the dialog runs.
 */
#include <gtest/gtest.h>

#include "jad/generate.h"
#include "platform/services.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/fake_services.h"
#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::HeadlessWindow;
using testing_support::DialogHarness;
using testing_support::FakeServices;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriteFileOfSize;

using namespace testing_support::messages;

// Sorted because directory_iterator promises no order. The sort goes by bytes, and '-' comes
// before '.', so Demo-1.cod stands before Demo.cod in the expected lists. Temporary files are
// listed too, so one left behind fails the comparison.
std::vector<std::string> FolderEntries(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the worked example: Demo.cod of 123456 bytes, Demo-1.cod of 65432.
struct DemoFolder {
    // The member folder is constructed before this body runs, though it is declared below, so the
    // files have a place to go.
    DemoFolder() {
        WriteFileOfSize(folder / "Demo.cod", 123456);
        WriteFileOfSize(folder / "Demo-1.cod", 65432);
    }
    TempDir folder;
};

// Leaves name and version alone: the browse fills in the name, Demo, and the version box keeps its
// first text.
void TypeDemoForm(HeadlessWindow& window) {
    window.Type(IDC_DESCRIPTION, "Demo game");
    window.Type(IDC_VENDOR, "Demo Studio");
}

TEST(Generate, WritesTheDescriptorOfTheFolder) {
    DemoFolder demo;
    DialogHarness harness;
    harness.browserAnswers.push_back(demo.folder.str());
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        TypeDemoForm(window);
        window.Click(IDOK);
        // OnOK does not end the dialog after a success, so the user can generate again.
        EXPECT_TRUE(window.IsOpen());
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())});
    std::string jad = ReadFile(demo.folder / "Demo.jad");
    // The four lines checked below take 26 + 22 + 22 + 21 = 91 bytes with their leading line
    // breaks, which leaves 341 for the head. A change to the head's wording or to the typed texts
    // moves this number.
    EXPECT_EQ(jad.size(), 432u);
    // NTFS order lists Demo-1.cod first.
    EXPECT_TRUE(jad.ends_with("\nRIM-COD-URL-1: Demo-1.cod\nRIM-COD-Size-1: 65432"
                              "\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 123456"));
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, ChecksInOrderAndStopsAtTheFirstFault) {
    // The first row has both an empty name and a bad version, and expects the message for the
    // empty box: that pins the order of the two checks. The later rows have one thing wrong each.
    struct Case {
        const char* name;
        const char* version;
        const char* vendor;
        const char* message;
    } cases[] = {
        {"", "1.0a", "V", kFormIncomplete},
        {"N", "", "V", kFormIncomplete},
        {"N", "1.0", "", kFormIncomplete},
        {"N", "1.0a", "V", kBadVersion},
        {"N", "1,0", "V", kBadVersion},
        {"a?b", "1.0", "V", kCreateFailed},
        {"../up", "1.0", "V", kCreateFailed},
        {"..", "1.0", "V", kCreateFailed},
    };
    DemoFolder demo;
    for (const Case& c : cases) {
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            // Typed after the browse, which fills in the name itself; the row's text has to be the
            // last one in the box.
            window.Type(IDC_NAME, c.name);
            window.Type(IDC_VERSION, c.version);
            window.Type(IDC_VENDOR, c.vendor);
            window.Click(IDOK);
        });
        EXPECT_EQ(harness.messages, std::vector<std::string>{c.message}) << c.name << " " << c.version;
    }
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod"}));
    // Joined to the folder, "../up.jad" would land in the parent, where the listing above cannot
    // see it.
    EXPECT_FALSE(std::filesystem::exists(demo.folder.path().parent_path() / "up.jad"));
}

// The version check looks at the characters, digits and dots, and not at their arrangement: an
// empty part, a lone dot and three parts pass, although the message speaks of xx.xx.
TEST(Generate, OddVersionsPass) {
    DemoFolder demo;
    for (const char* version : {"1..2", ".", "10.2.5"}) {
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            window.Type(IDC_VERSION, version);
            window.Click(IDOK);
        });
        EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())}) << version;
        EXPECT_NE(ReadFile(demo.folder / "Demo.jad").find(std::string("MIDlet-Version: ") + version + "\n"),
                  std::string::npos);
    }
}

TEST(Generate, EmptyStoredListStopsBeforeReadingTheForm) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg& dialog) {
        window.Type(IDC_NAME, "typed");
        window.Click(IDOK);
        // The typed name is still in the box alone: OnOK returned before UpdateData(TRUE) copied
        // the boxes to the members.
        EXPECT_TRUE(dialog.m_strName.IsEmpty());
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{kNoCodFiles});
}

TEST(Generate, ReplacesAnExistingDescriptorWithTheSameBytes) {
    DemoFolder demo;
    // Longer than the new text, so that leftover x's would show if the old file were written over
    // in place rather than replaced.
    WriteFile(demo.folder / "Demo.jad", std::string(5000, 'x'));
    DialogHarness harness;
    harness.browserAnswers.push_back(demo.folder.str());
    std::string first;
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        window.Click(IDOK);
        first = ReadFile(demo.folder / "Demo.jad");
        window.Click(IDOK);
    });
    EXPECT_EQ(harness.messages.size(), 2u);
    EXPECT_LT(first.size(), 5000u);
    EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), first);
}

// The list is not read again on OK, so the removed file is still an entry. GetCodFileSize shows
// its message and returns kSizeProbeFailed, which the walk writes like a size; the command then
// goes on to its success message.
TEST(Generate, AFileGoneSinceTheListingGetsTheFailedSize) {
    DemoFolder demo;
    DialogHarness harness;
    harness.browserAnswers.push_back(demo.folder.str());
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        std::filesystem::remove(demo.folder / "Demo.cod");
        window.Click(IDOK);
    });
    EXPECT_EQ(harness.messages, (std::vector<std::string>{kReadFailed, Success(demo.folder.str())}));
    EXPECT_TRUE(ReadFile(demo.folder / "Demo.jad").ends_with("\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 4294967295"));
}

TEST(Generate, WalksOnlyNamesThatACrEnds) {
    DemoFolder demo;
    DialogHarness harness;
    harness.Run([&](HeadlessWindow&, CGeneratorDlg& dialog) {
        dialog.m_strFolder = demo.folder.str();
        dialog.m_strCodList = "Demo.cod\r\nDemo-1.cod";
        dialog.m_strName = "Demo";
        // Copies the members to the boxes. Without it, OnOK's UpdateData(TRUE) would read the old,
        // empty name box back over "Demo".
        dialog.UpdateData(FALSE);
        g_nCodCount = 2;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    std::string jad = ReadFile(demo.folder / "Demo.jad");
    EXPECT_TRUE(jad.ends_with("Manifest-Version: 1.0\n\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 123456")) << jad;
}

TEST(Generate, AFailedWriteKeepsTheOldDescriptorAndLeavesNoFile) {
    DemoFolder demo;
    WriteFile(demo.folder / "Demo.jad", "old");
    FakeServices services;
    services.failWrite = true;
    // OnOK and GetCodFileSize fetch their services through CurrentServices at the time of the
    // call, so the fake must be in place before OK is clicked.
    platform::ScopedServices scoped(services);
    DialogHarness harness;
    harness.ChooseAndGenerate(demo.folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), "old");
    // After the failed write the temporary file is closed, the rename is skipped and the file is
    // removed, hence no fourth entry.
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, AFileThatCannotBeCreated) {
    DemoFolder demo;
    FakeServices services;
    services.failCreate = true;
    platform::ScopedServices scoped(services);
    DialogHarness harness;
    harness.ChooseAndGenerate(demo.folder.str());
    // An unusable name gives the same message, but Demo is usable, so here it comes from the
    // temporary file that could not be made.
    EXPECT_EQ(harness.messages, std::vector<std::string>{kCreateFailed});
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod"}));
}

TEST(Generate, ADescriptorThatCannotBeReplaced) {
    DemoFolder demo;
    // A file cannot be renamed over a directory, so the text is written whole and the command
    // fails at its last step, the rename.
    std::filesystem::create_directory(demo.folder / "Demo.jad");
    WriteFile(demo.folder / "Demo.jad" / "keep", "k");
    DialogHarness harness;
    harness.ChooseAndGenerate(demo.folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, SuccessMessageIsRecognised) {
    EXPECT_TRUE(IsGenerateSuccess(Success("/any/folder").c_str()));
    // An empty folder still passes: the two fixed parts of the message are compared, and what lies
    // between them is not looked at.
    EXPECT_TRUE(IsGenerateSuccess(Success("").c_str()));
    EXPECT_FALSE(IsGenerateSuccess(kWriteFailed));
    // The opening part alone is 15 bytes in UTF-8 where both parts need 42, so the length check
    // already refuses it.
    EXPECT_FALSE(IsGenerateSuccess("在文件夹【"));
}

}  // namespace
