/*
 * Drives the Generate dialog over temporary folders on disk, with FakeUnzip taking the place of
 * the unzip library. Each test puts an A.cod into such a folder, browses to it and generates, then
 * checks the messages shown, the files left on disk and how often the library was opened or
 * closed. FakeUnzip keeps its state in static members, because the library's entries are plain
 * functions; the fixture resets that state before each test, so a test that wants other members
 * sets them after SetUp.
 */
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstring>

#include "jad/generate.h"
#include "jad/lone_cod.h"
#include "unzip/unzip_records.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/fake_services.h"
#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using platform::HeadlessWindow;
using testing_support::DialogHarness;
using testing_support::FakeServices;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriteFileOfSize;

using testing_support::messages::kNoCodFiles;
using testing_support::messages::kReadFailed;

// A stand-in library: it "extracts" by writing the files it is told to
// into the current directory, reports each one written, and remembers what
// it was asked. A member whose data is "!" is refused with a report instead.
struct FakeUnzip {
    static inline std::vector<testing_support::ZipMember> members;
    static inline std::vector<std::string> archives;
    static inline std::vector<std::string> directories;
    static inline std::vector<std::string> fileSpecs;

    static uint32_t UNZ_CALL Version() { return 42; }
    static int UNZ_CALL Exec(UnzipRequest* request) {
        archives.push_back(request->pszArchivePath);
        // The members are written under relative names, so the current directory at this moment
        // decides where they land. Recording it proves which folder the caller had entered.
        directories.push_back(std::filesystem::current_path().string());
        fileSpecs.push_back(request->apszFileSpecs[0]);
        for (const auto& member : members) {
            // Zeroed afresh for each member: a written one reports error code 0, and its message
            // stays terminated although strncpy below may fill all but the last byte.
            UnzipStatus status{};
            if (member.data == "!") {
                status.nErrorCode = UNZ_ERR_NAME;
                std::strcpy(status.szMessage, "refused");
                request->pfnCallback(&status);
                continue;
            }
            // A name such as "X.cod/" makes a folder whose name ends in .cod, so a listing has to
            // tell files from folders.
            if (member.name.ends_with("/"))
                std::filesystem::create_directory(member.name);
            else
                WriteFile(member.name, member.data);
            std::strncpy(status.szMessage, member.name.c_str(), sizeof status.szMessage - 1);
            request->pfnCallback(&status);
        }
        // Zero even when a member was refused. The refusal reaches the caller through the callback
        // alone, as it must for errorsReported to be what ends the command.
        return 0;
    }
};

class LoneCod : public ::testing::Test {
protected:
    void SetUp() override {
        // The lengths differ, 3 and 4 bytes, so a size line in the descriptor shows which member
        // it was measured from.
        FakeUnzip::members = {{"A.cod", "aaa"}, {"A-1.cod", "bbbb"}};
        FakeUnzip::archives.clear();
        FakeUnzip::directories.clear();
        FakeUnzip::fileSpecs.clear();
        services.libraries["UNZDLL.DLL"] = {
            {"GetUnzDllVersion", reinterpret_cast<void*>(&FakeUnzip::Version)},
            {"UnzDllExec", reinterpret_cast<void*>(&FakeUnzip::Exec)},
        };
    }

    // A lone archive of the given size that begins as a zip.
    void WriteLoneArchive(size_t size) {
        // Only the first four bytes and the size decide whether this is an archive. The member "x"
        // is never seen, since FakeUnzip does not open the file it is given.
        std::string bytes = testing_support::MakeZip({{"x", "y"}});
        bytes.resize(size, '\0');
        WriteFile(folder / "A.cod", bytes);
    }

    static std::string Success(const std::filesystem::path& where) {
        return testing_support::messages::Success(where.string());
    }

    TempDir folder;
    FakeServices services;
    // Declared after services, so the harness is built once they exist and destroyed before them.
    DialogHarness harness{services};
};

// Generating twice in one dialog must expand the same archive twice. The second click has to start
// again from the chosen folder; starting from the stored path would look for the archive inside A.
TEST_F(LoneCod, ExpandsALoneArchiveIntoTheSoftwaresFolder) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    std::string before = std::filesystem::current_path().string();
    harness.browserAnswers.push_back(folder.str());
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg& dialog) {
        window.Click(IDC_BROWSE);
        window.Click(IDOK);
        // The controls still show the chosen folder; the stored form names the subfolder.
        EXPECT_EQ(window.GetItemText(IDC_FOLDER), CString(folder.str()));
        EXPECT_EQ(dialog.m_strFolder, CString((folder / "A").string()));
        // Still the count from the scan of the chosen folder, not the two modules extracted.
        // ExpandLoneCod needs exactly 1, so a count of 2 here would make the second click skip the
        // stage.
        EXPECT_EQ(g_nCodCount, 1);
        window.Click(IDOK);
    });
    std::string subfolder = (folder / "A").string();
    EXPECT_EQ(harness.messages, (std::vector<std::string>{Success(folder / "A"), Success(folder / "A")}));
    EXPECT_EQ(FakeUnzip::archives, (std::vector<std::string>{(folder / "A.cod").string(), (folder / "A.cod").string()}));
    EXPECT_EQ(FakeUnzip::directories, (std::vector<std::string>{subfolder, subfolder}));
    EXPECT_EQ(FakeUnzip::fileSpecs, (std::vector<std::string>{"*.*", "*.*"}));
    // The sizes are those of the extracted files, 4 for "bbbb" and 3 for "aaa", not the archive's
    // 120001.
    EXPECT_TRUE(ReadFile(folder / "A" / "A.jad")
                    .ends_with("\nRIM-COD-URL-1: A-1.cod\nRIM-COD-Size-1: 4\nRIM-COD-URL: A.cod\nRIM-COD-Size: 3"));
    EXPECT_FALSE(std::filesystem::exists(folder / "A.jad"));
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    // One open and one close per click: the library is not kept loaded between runs.
    EXPECT_EQ(services.libraryOpens, 2);
    EXPECT_EQ(services.libraryCloses, 2);
}

// The limit itself does not count as larger: 120000 bytes stay a single module even though the
// file begins as a zip, and 120001 is the smallest size that is expanded.
TEST_F(LoneCod, ThresholdIsOneHundredTwentyThousandBytes) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD);
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(folder.path())});
    EXPECT_TRUE(ReadFile(folder / "A.jad").ends_with("\nRIM-COD-URL: A.cod\nRIM-COD-Size: 120000"));
    EXPECT_EQ(services.libraryOpens, 0);
}

TEST_F(LoneCod, ALargeFileThatIsNoZipIsASingleModule) {
    WriteFileOfSize(folder / "A.cod", COD_ARCHIVE_THRESHOLD + 1);
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(folder.path())});
    EXPECT_EQ(services.libraryOpens, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "A"));
}

// With two names listed, ExpandLoneCod returns NotApplicable before it looks at a size or a
// signature, so both archives are described as plain modules.
TEST_F(LoneCod, TwoLargeFilesAreNeverExpanded) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    WriteFile(folder / "B.cod", ReadFile(folder / "A.cod"));
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(folder.path())});
    EXPECT_EQ(services.libraryOpens, 0);
}

TEST_F(LoneCod, WithoutTheLibraryNothingChanges) {
    services.libraries.clear();
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{"Must be initialized"});
    EXPECT_EQ(harness.side.waitCursorEnds, 1);
    // The library is loaded before the subfolder is made, so a failed load leaves no empty folder
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "A"));
    EXPECT_FALSE(std::filesystem::exists(folder / "A.jad"));
}

TEST_F(LoneCod, ALibraryWithoutItsExtractionEntryIsNotInitialized) {
    services.libraries["UNZDLL.DLL"].erase("UnzDllExec");
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{"Must be initialized"});
    EXPECT_EQ(services.libraryCloses, 0);  // a partly resolved library stays mapped
}

// A lone file whose size cannot be read is never handed to the library:
// a FIFO would keep it reading for ever.
TEST_F(LoneCod, AnUnreadableLoneFileIsNeverExpanded) {
#if defined(_WIN32)
    const bool kinds[] = {false};
#else
    // The FIFO round comes last because it leaves its FIFO at A.cod, where another round would
    // write its file.
    const bool kinds[] = {false, true};
#endif
    for ([[maybe_unused]] bool fifo : kinds) {
        // An ordinary file must be there while browsing, so that the scan lists one name. It is
        // removed or replaced only afterwards, which leaves the failure to the size probe.
        WriteFile(folder / "A.cod", "");
        harness.browserAnswers.push_back(folder.str());
        harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
            window.Click(IDC_BROWSE);
            std::filesystem::remove(folder / "A.cod");
#if !defined(_WIN32)
            if (fifo) {
                // A failed ASSERT returns from this lambda only, which skips the click below but
                // not the rest of the test.
                ASSERT_EQ(mkfifo((folder / "A.cod").c_str(), 0600), 0);
            }
#endif
            window.Click(IDOK);
        });
    }
    // One message per round: two where FIFOs are tried, one on Windows.
    EXPECT_EQ(harness.messages, std::vector<std::string>(std::size(kinds), kReadFailed.Get()));
    EXPECT_TRUE(FakeUnzip::archives.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "A"));
    EXPECT_EQ(services.libraryOpens, 0);
}

// An archive that held no .cod file makes no descriptor, which the handheld
// would refuse; the stored list is what the relisting found.
TEST_F(LoneCod, AnArchiveOfOnlyFoldersWritesNoDescriptor) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    FakeUnzip::members = {{"X.cod/", ""}};
    harness.browserAnswers.push_back(folder.str());
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        window.Click(IDOK);
        window.Click(IDOK);
    });
    // Two clicks give one message between them. ExpandLoneCod shows no text of its own when it
    // returns NothingExtracted.
    EXPECT_EQ(harness.messages, (std::vector<std::string>{kNoCodFiles.Get()}));
    EXPECT_FALSE(std::filesystem::exists(folder / "A" / "A.jad"));
}

// Any error the library reports leaves the application incomplete: its
// messages, then the end, with no descriptor.
TEST_F(LoneCod, AReportedErrorEndsTheCommand) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    FakeUnzip::members = {{"A.cod", "aaa"}, {"../A-1.cod", "!"}};
    harness.ChooseAndGenerate(folder.str());
    // No "Files not added" follows, because the extraction call itself succeeded; only the
    // reported error stops the stage.
    EXPECT_EQ(harness.messages, (std::vector<std::string>{"Zip error 6:\nrefused"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "A" / "A.jad"));
    // The library is unloaded before the error count is checked, so this ending closes it too.
    EXPECT_EQ(services.libraryCloses, 1);
}

// .cod files that earlier runs left in the subfolder are no part of this
// archive: they stay on disk, unlisted.
TEST_F(LoneCod, TheDescriptorListsWhatThisArchiveHeld) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    // The subfolder may exist already: ExpandLoneCod ignores what MakeSubfolder returns and relies
    // on whether the folder can be opened.
    std::filesystem::create_directory(folder / "A");
    WriteFile(folder / "A" / "A-2.cod", "stale");
    harness.ChooseAndGenerate(folder.str());
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(folder / "A")});
    EXPECT_EQ(ReadFile(folder / "A" / "A.jad").find("A-2.cod"), std::string::npos);
    EXPECT_EQ(ReadFile(folder / "A" / "A-2.cod"), "stale");
}

TEST_F(LoneCod, ALinkInTheSubfoldersPlaceLeadsNowhere) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    TempDir elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), folder / "A");
    harness.ChooseAndGenerate(folder.str());
    // SubfolderUnusable ends the command silently, before the extraction call.
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_TRUE(FakeUnzip::archives.empty());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

#if !defined(_WIN32)
// The subfolder is opened once: swapped for a link to another folder after
// that, it still receives the members and the descriptor, and the other
// folder nothing.
TEST_F(LoneCod, ASwapOfTheSubfolderLeadsNothingElsewhere) {
    WriteLoneArchive(COD_ARCHIVE_THRESHOLD + 1);
    TempDir elsewhere;
    // Runs once the subfolder is already open, so the swap changes what the path A names but not
    // the folder that the handle holds.
    services.beforeChangeDirectory = [&] {
        std::filesystem::rename(folder / "A", folder / "moved");
        std::filesystem::create_directory_symlink(elsewhere.path(), folder / "A");
    };
    harness.ChooseAndGenerate(folder.str());
    // The message still says A, since it is built from the path text, while the files are in
    // "moved".
    EXPECT_EQ(harness.messages, std::vector<std::string>{Success(folder / "A")});
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    EXPECT_EQ(ReadFile(folder / "moved" / "A-1.cod"), "bbbb");
    EXPECT_TRUE(std::filesystem::exists(folder / "moved" / "A.jad"));
}
#endif

}  // namespace
