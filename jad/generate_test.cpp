/*
 * Checks the Generate command from the outside: the messages it shows, the descriptor's bytes and
 * the files left in the folder. Most tests go through the dialog, where a browse fills the list
 * before OK starts the command; one calls Generate directly with a form, options and a sink.
 * Several put an obstacle in the way between the browse and the OK click, or through a
 * FakeServices handed to the harness. The rule behind many of them is that a command that fails
 * leaves an existing descriptor as it was and no temporary file beside it.
 */
#include <gtest/gtest.h>
#if defined(_WIN32)
#include "platform/types.h"
#else
#include <sys/stat.h>
#endif

#include <functional>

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

// Gives names without their paths, in byte order, since the iterator's own order is unspecified.
// Comparing the whole list catches files that should not be there as well as missing ones.
std::vector<std::string> FolderEntries(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the worked example: Demo.cod of 123456 bytes, Demo-1.cod of 65432.
struct DemoFolder {
    // Writes into a folder that already exists: members are constructed before the constructor's
    // body, wherever they are declared.
    DemoFolder() {
        WriteFileOfSize(folder / "Demo.cod", 123456);
        WriteFileOfSize(folder / "Demo-1.cod", 65432);
    }
    TempDir folder;
};

// Description and vendor go into the descriptor's head, so their lengths count towards the exact
// size checked after this form is used.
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
        // Success leaves the window open for another run.
        EXPECT_TRUE(window.IsOpen());
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())});
    std::string jad = ReadFile(demo.folder / "Demo.jad");
    // The exact size covers what ends_with cannot: an extra or missing attribute in the head. A
    // line break after the last size would fail both checks.
    EXPECT_EQ(jad.size(), 432u);
    // NTFS order lists Demo-1.cod first.
    EXPECT_TRUE(jad.ends_with("\nRIM-COD-URL-1: Demo-1.cod\nRIM-COD-Size-1: 65432"
                              "\nRIM-COD-URL: Demo.cod\nRIM-COD-Size: 123456"));
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, ChecksInOrderAndStopsAtTheFirstFault) {
    // Rows with an empty box come first, and the one that also has a bad version shows that the
    // empty box is reported before it. In "aux.jad" and "Lpt9 .x" the device name is the part
    // before the first dot, with the space dropped: Windows ignores what follows, so adding ".jad"
    // to a name does not make it usable.
    struct Case {
        const char* name;
        const char* version;
        const char* vendor;
        // The message constants turn into const char* here. Where a list of std::string is built
        // from them directly, Get() is called, since going through const char* to a string would
        // take two user-defined conversions and C++ applies one by itself.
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
        // Names that Windows takes for a device, or whose last dot or space it drops.
        {"CON", "1.0", "V", kCreateFailed},
        {"aux.jad", "1.0", "V", kCreateFailed},
        {"com1", "1.0", "V", kCreateFailed},
        {"Lpt9 .x", "1.0", "V", kCreateFailed},
        {"conout$", "1.0", "V", kCreateFailed},
        {"Demo.", "1.0", "V", kCreateFailed},
        {"Demo ", "1.0", "V", kCreateFailed},
        // A line break in the vendor would start an attribute of its own.
        {"N", "1.0", "V\nMIDlet-Jar-URL: http://x", kControlCharacters},
        {"N", "1.0", "V\t", kControlCharacters},
    };
    DemoFolder demo;
    for (const Case& c : cases) {
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            window.Type(IDC_NAME, c.name);
            // The version is typed in every row because the box starts with a valid text, which
            // would hide the empty case.
            window.Type(IDC_VERSION, c.version);
            window.Type(IDC_VENDOR, c.vendor);
            window.Click(IDOK);
        });
        // One message for each row: the command stops at the first check that fails.
        EXPECT_EQ(harness.messages, std::vector<std::string>{c.message}) << c.name << " " << c.version;
    }
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod"}));
    // Looks one level up, where "../up" would have put its descriptor if the name had been joined
    // to the folder.
    EXPECT_FALSE(std::filesystem::exists(demo.folder.path().parent_path() / "up.jad"));
}

// The counterpart of the refused names: CONSOLE and AUXILIARY merely begin with a device name,
// COM10 has two digits where the device names have one, "com" has none, and the dot in "a.b" is
// not at the end. A check by prefix would refuse the first three.
TEST(Generate, NamesThatAreNoDeviceStillWork) {
    DemoFolder demo;
    for (const char* name : {"CONSOLE", "COM10", "AUXILIARY", "com", "a.b"}) {
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            window.Type(IDC_NAME, name);
            window.Click(IDOK);
        });
        EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())}) << name;
    }
}

TEST(Generate, ControlCharactersInTheDescriptionAreRefused) {
    DemoFolder demo;
    DialogHarness harness;
    harness.browserAnswers.push_back(demo.folder.str());
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        // A descriptor holds one attribute per line, so this text would become two attributes if
        // it were written as typed.
        window.Type(IDC_DESCRIPTION, "x\r\nMIDlet-Jar-URL: http://x");
        window.Click(IDOK);
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{kControlCharacters.Get()});
    // The refusal comes before anything is put in the folder.
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod"}));
}

TEST(Generate, OddVersionsPass) {
    DemoFolder demo;
    // "1..2" has an empty part, "." has no digit at all and "10.2.5" has three parts; digits and
    // dots are what counts.
    for (const char* version : {"1..2", ".", "10.2.5"}) {
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            window.Type(IDC_VERSION, version);
            window.Click(IDOK);
        });
        EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())}) << version;
        // The line break at the end of the searched text makes the version the whole rest of its
        // line, so a longer value would not match.
        EXPECT_NE(ReadFile(demo.folder / "Demo.jad").find(std::string("MIDlet-Version: ") + version + "\n"),
                  std::string::npos);
    }
}

TEST(Generate, EmptyStoredListStopsBeforeReadingTheForm) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg& dialog) {
        window.Type(IDC_NAME, "typed");
        window.Click(IDOK);
        // The stored list is checked before the boxes are read back, so the typed name has not
        // reached the member.
        EXPECT_TRUE(dialog.m_strName.IsEmpty());
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{kNoCodFiles.Get()});
}

TEST(Generate, ReplacesAnExistingDescriptorWithTheSameBytes) {
    DemoFolder demo;
    // An old file longer than the new text: a write in place that did not cut it off would leave
    // x's at the end.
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
    // With the same form and files the second run gives the same bytes, so nothing in the text
    // depends on when it was made.
    EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), first);
}

// A size that cannot be read ends the command after one message per such
// file: no descriptor is written, and the one that was there stays.
TEST(Generate, SizesThatCannotBeReadEndTheCommand) {
    // Spoil runs between the browse and the OK click, so the list names files that can no longer
    // be sized. The number of messages equals the number of such files.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        size_t messages;
    } cases[] = {
        {"gone", [](const auto& folder) { std::filesystem::remove(folder / "Demo.cod"); }, 1},
        {"both gone",
         [](const auto& folder) {
             std::filesystem::remove(folder / "Demo.cod");
             std::filesystem::remove(folder / "Demo-1.cod");
         },
         2},
#if !defined(_WIN32)
        {"a dangling link",
         [](const auto& folder) {
             std::filesystem::remove(folder / "Demo.cod");
             // The name is still in the folder, but following the link leads nowhere; an entry
             // being present is not enough.
             std::filesystem::create_symlink(folder / "missing", folder / "Demo.cod");
         },
         1},
        {"a FIFO",
         [](const auto& folder) {
             // Opening a FIFO to read normally waits for a writer. None comes here, so a probe
             // that did so would hang the test rather than fail it.
             std::filesystem::remove(folder / "Demo.cod");
             // ASSERT_EQ may stand here because the lambda returns void. On failure it leaves the
             // lambda alone, and the case still goes on to its checks.
             ASSERT_EQ(mkfifo((folder / "Demo.cod").c_str(), 0600), 0);
         },
         1},
#endif
        // The size line holds 32 bits: 4 GiB does not fit.
        {"4 GiB", [](const auto& folder) { std::filesystem::resize_file(folder / "Demo.cod", 1ull << 32); }, 1},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since spoil changes the folder for good.
        DemoFolder demo;
        WriteFile(demo.folder / "Demo.jad", "old");
        DialogHarness harness;
        harness.browserAnswers.push_back(demo.folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            c.spoil(demo.folder.path());
            window.Click(IDOK);
        });
        // Round brackets make a vector of that many copies of the message. Two for "both gone"
        // means the command goes on to the second file after the first has failed, and ends
        // afterwards.
        EXPECT_EQ(harness.messages, std::vector<std::string>(c.messages, kReadFailed.Get())) << c.what;
        EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), "old") << c.what;
        // Looks for .tmp files instead of comparing the whole listing, because what the spoiled
        // folder still holds differs from case to case.
        for (const auto& entry : std::filesystem::directory_iterator(demo.folder.path()))
            EXPECT_FALSE(entry.path().extension() == ".tmp") << c.what;
    }
}

#if defined(_WIN32)
// Other readers (a virus scan, a preview pane, a second run) do not fail
// the size probe; a writer does.
TEST(Generate, TheSizeProbeSharesWithReadersOnly) {
    DemoFolder demo;
    // On Windows an open succeeds when its access is allowed by the share modes of the handles
    // already open, and its own share mode allows their access. Both arguments therefore matter to
    // the probe that follows.
    const auto holdOpen = [&](DWORD access, DWORD share) {
        return CreateFileW((demo.folder / "Demo.cod").wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE reader = holdOpen(GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DialogHarness readers;
    readers.ChooseAndGenerate(demo.folder.str());
    // Has to be closed before the writer below is opened: this handle shares reading alone and
    // would refuse GENERIC_WRITE.
    CloseHandle(reader);
    EXPECT_EQ(readers.messages, std::vector<std::string>{Success(demo.folder.str())});

    // Shares both reading and writing, so this handle does not turn the probe away. The failure
    // must come from the probe, which does not share with a writer.
    HANDLE writer = holdOpen(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DialogHarness writers;
    writers.ChooseAndGenerate(demo.folder.str());
    CloseHandle(writer);
    EXPECT_EQ(writers.messages, std::vector<std::string>{kReadFailed.Get()});
}
#endif

TEST(Generate, FourGibibytesLessOneStillFits) {
    DemoFolder demo;
    // 4294967295 is the largest value 32 bits hold, one byte less than the 4 GiB refused above. It
    // is a real size here, so the command cannot use that number alone as its sign of a failed
    // probe.
    std::filesystem::resize_file(demo.folder / "Demo.cod", (1ull << 32) - 1);
    DialogHarness harness;
    harness.ChooseAndGenerate(demo.folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(demo.folder.str())});
    EXPECT_TRUE(ReadFile(demo.folder / "Demo.jad").ends_with("\nRIM-COD-Size: 4294967295"));
}

TEST(Generate, WalksOnlyNamesThatACrEnds) {
    DemoFolder demo;
    DialogHarness harness;
    harness.Run([&](HeadlessWindow&, CGeneratorDlg& dialog) {
        dialog.m_strFolder = demo.folder.str();
        // No CR LF after the second name, so the list has two names but one entry, and the
        // descriptor ends with the pair for Demo.cod.
        dialog.m_strCodList = "Demo.cod\r\nDemo-1.cod";
        dialog.m_strName = "Demo";
        // Puts the name set above into its box, from where OK reads it back.
        dialog.UpdateData(FALSE);
        // Set by hand, like the list, to agree with its two names, since no browse has counted
        // them.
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
    // The harness is given the fake services, so the dialog's command meets the failing write.
    DialogHarness harness(services);
    harness.ChooseAndGenerate(demo.folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{kWriteFailed.Get()});
    EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), "old");
    // Demo.jad is the old file, and no temporary file stands beside it.
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, AFileThatCannotBeCreated) {
    DemoFolder demo;
    FakeServices services;
    services.failCreate = true;
    DialogHarness harness(services);
    harness.ChooseAndGenerate(demo.folder.str());
    // The name Demo is usable, so this message can only mean that the file could not be made.
    EXPECT_EQ(harness.messages, std::vector<std::string>{kCreateFailed.Get()});
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod"}));
}

// A run that keeps descriptors keeps one that another program writes while
// it runs, and leaves no file of its own.
TEST(Generate, KeepsADescriptorWrittenMeanwhile) {
    DemoFolder demo;
    FakeServices services;
    // The other program's descriptor appears once the command is already under way. Looking for an
    // existing file at the start is thus not enough: the last step, too, must refuse to replace
    // one.
    services.beforeWrite = [&] { WriteFile(demo.folder / "Demo.jad", "theirs"); };
    // The fields follow the order of GenerateForm: folder, list, count, name, version,
    // description, vendor. Both names end in CR LF, so both are entries.
    GenerateForm form{CString(demo.folder.str()), "Demo-1.cod\r\nDemo.cod\r\n", 2, "Demo", "1.0", "d", "v"};
    GenerateOptions options;
    options.keepExisting = true;
    ShownMessages sink;
    GenerateOutcome outcome = Generate(form, services, sink, options);
    EXPECT_EQ(outcome.result, GenerateResult::DescriptorKept);
    // The name is given although this run did not write the file, so the caller can say which
    // descriptor was kept.
    EXPECT_EQ(outcome.descriptorName, "Demo.jad");
    // Keeping a descriptor shows the user nothing, neither a failure nor a success; the caller
    // learns of it from the result.
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(ReadFile(demo.folder / "Demo.jad"), "theirs");
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

TEST(Generate, ADescriptorThatCannotBeReplaced) {
    DemoFolder demo;
    std::filesystem::create_directory(demo.folder / "Demo.jad");
    // The file inside keeps the directory from being empty, so it cannot be swapped away as an
    // empty one might be.
    WriteFile(demo.folder / "Demo.jad" / "keep", "k");
    DialogHarness harness;
    harness.ChooseAndGenerate(demo.folder.str());
    // The obstacle stands at the descriptor's own name and not in the way of the temporary file,
    // so the message is the one for writing and not the one for creating.
    EXPECT_EQ(harness.messages, std::vector<std::string>{kWriteFailed.Get()});
    EXPECT_EQ(FolderEntries(demo.folder), (std::vector<std::string>{"Demo-1.cod", "Demo.cod", "Demo.jad"}));
}

}  // namespace
