/*
 * Checks the folder listing on real temporary folders, both through the dialog and by direct calls
 * to ListCodFolder. The dialog tests queue the folder browser's answers, click the browse button
 * and read the results back from the window, the dialog's members and the global g_nCodCount. The
 * direct tests look at the order, the filter and the return value. Files are written before the
 * click or call, because the folder is read at that moment.
 */
#include "cod/folder_scan.h"

#include <gtest/gtest.h>

#include "app/resources.h"
#include "cod/name_rules.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::HeadlessWindow;
using testing_support::DialogHarness;
using testing_support::TempDir;
using testing_support::WriteFile;

// Demo-1.cod lists first because '-' (0x2D) is below '.' (0x2E), yet the proposed name comes out
// without the sibling number.
TEST(FolderScan, ListsNamesWithCrLfAndProposesTheName) {
    TempDir folder;
    WriteFile(folder / "Demo-1.cod", "b");
    WriteFile(folder / "Demo.cod", "a");
    DialogHarness harness;
    harness.browserAnswers.push_back(folder.str());
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg& dialog) {
        window.Click(IDC_BROWSE);
        EXPECT_EQ(window.GetItemText(IDC_FOLDER), CString(folder.str()));
        EXPECT_EQ(window.GetItemText(IDC_COD_LIST), CString("Demo-1.cod\r\nDemo.cod\r\n"));
        EXPECT_EQ(window.GetItemText(IDC_NAME), CString("Demo"));
        EXPECT_EQ(dialog.m_strCodList, CString("Demo-1.cod\r\nDemo.cod\r\n"));
        EXPECT_EQ(g_nCodCount, 2);
    });
    EXPECT_EQ(harness.browserTitles, std::vector<std::string>{app::Resources().FindString(IDS_BROWSE_TITLE)});
}

TEST(FolderScan, CancelChangesNothing) {
    TempDir folder;
    WriteFile(folder / "Game.cod", "a");
    DialogHarness harness;
    // The first click gets the folder, the second gets nullopt, which stands for a cancelled
    // browser.
    harness.browserAnswers = {folder.str(), std::nullopt};
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg& dialog) {
        window.Click(IDC_BROWSE);
        window.Type(IDC_VERSION, "2.0");
        window.Click(IDC_BROWSE);
        // The typed version survives: only a real choice puts the boxes back, as the next test
        // shows.
        EXPECT_EQ(window.GetItemText(IDC_VERSION), CString("2.0"));
        EXPECT_EQ(dialog.m_strFolder, CString(folder.str()));
        EXPECT_EQ(g_nCodCount, 1);
    });
}

TEST(FolderScan, AChoiceRevertsTypedBoxesAndKeepsTheNameWhenNothingIsListed) {
    TempDir withCods;
    TempDir withoutCods;
    WriteFile(withCods / "Demo-app.cod", "a");
    // A folder with a .cod name is no .cod file, so this second choice lists nothing.
    std::filesystem::create_directory(withoutCods / "old.cod");
    WriteFile(withoutCods / "notes.txt", "a");
    DialogHarness harness;
    harness.browserAnswers = {withCods.str(), withoutCods.str()};
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg&) {
        window.Click(IDC_BROWSE);
        EXPECT_EQ(window.GetItemText(IDC_NAME), CString("Demo-app"));
        window.Type(IDC_VERSION, "9.9");
        window.Type(IDC_NAME, "Mine");
        window.Click(IDC_BROWSE);
        EXPECT_EQ(window.GetItemText(IDC_FOLDER), CString(withoutCods.str()));
        EXPECT_EQ(window.GetItemText(IDC_COD_LIST), CString(""));
        // "Mine" gives way to the name taken from the first folder, since an empty list proposes
        // no new one.
        EXPECT_EQ(window.GetItemText(IDC_NAME), CString("Demo-app"));
        EXPECT_EQ(window.GetItemText(IDC_VERSION), CString("1.0"));
        EXPECT_EQ(g_nCodCount, 0);
    });
}

TEST(FolderScan, OrderAndWhatCounts) {
    TempDir folder;
    // b.cod and B.Cod must be two files here, so the count of 5 needs a file system that tells
    // case apart. They are alike once upcased, and the raw byte 0x42 puts B.Cod first.
    for (const char* name : {"b.cod", "A.COD", "a_.cod", "B.Cod", "c.txt", "d.cod.bak"}) WriteFile(folder / name, "x");
    std::filesystem::create_directory(folder / "sub.cod");
    std::filesystem::create_directory_symlink(folder / "sub.cod", folder / "linkdir.cod");
    // A link to nothing is not a folder and so is listed, unlike linkdir.cod, which leads to one.
    std::filesystem::create_symlink(folder / "missing", folder / "dangling.cod");
    WriteFile(folder / "bad\r\nname.cod", "x");
    CodListing listing;
    ASSERT_TRUE(ListCodFolder(platform::SystemServices(), folder.str(), listing));
    // NTFS order: a-z as A-Z, so '_' (0x5F) sorts after the letters' capitals.
    EXPECT_EQ(listing.text, CString("A.COD\r\na_.cod\r\nB.Cod\r\nb.cod\r\ndangling.cod\r\n"));
    EXPECT_EQ(listing.count, 5);
}

TEST(FolderScan, EmptyFolderAndFolderThatCannotBeRead) {
    TempDir folder;
    // Starting values that no listing here gives: they must survive a failed call and be
    // overwritten by an empty folder.
    CodListing listing{"kept", 7};
    EXPECT_FALSE(ListCodFolder(platform::SystemServices(), (folder / "missing").string(), listing));
    EXPECT_EQ(listing.text, CString("kept"));
    EXPECT_TRUE(ListCodFolder(platform::SystemServices(), folder.str(), listing));
    EXPECT_EQ(listing.text, CString(""));
    EXPECT_EQ(listing.count, 0);
}

}  // namespace

namespace {

// NTFS compares names after its upcase table, letters outside a-z too: the
// first name, and so the proposed name, is the same on every machine. (A
// Windows test program without the UTF-8 manifest cannot make the names.)
#if !defined(_WIN32)
TEST(FolderScan, LettersBeyondAsciiListInNtfsOrder) {
    TempDir folder;
    WriteFile(folder / "\xc3\x89mile.cod", "x");  // Émile
    // The literal is split because 'c' is a hex digit and would be read as part of the escape
    // before it.
    WriteFile(folder / "\xc3\xa9" "clair.cod", "x");  // éclair
    CodListing listing;
    ASSERT_TRUE(ListCodFolder(platform::SystemServices(), folder.str(), listing));
    // Both first letters upcase to the same unit, so C against M decides. By raw bytes 0x89 would
    // come before 0xA9 and turn the order round.
    EXPECT_EQ(listing.text, CString("\xc3\xa9" "clair.cod\r\n\xc3\x89mile.cod\r\n"));
    EXPECT_EQ(DeriveSoftwareName(listing.text), CString("\xc3\xa9" "clair"));
}
#endif

}  // namespace
