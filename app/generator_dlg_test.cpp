/*
 * Drives CGeneratorDlg through a headless window, without a desktop. DialogHarness::Run passes the
 * window and the dialog to a function that types, clicks and reads the controls. Message texts and
 * captions gather in the harness, and the tests compare them after Run returns.
 */
#include "app/generator_dlg.h"

#include <gtest/gtest.h>

#include "app/resources.h"

#include "app/about_dlg.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/messages.h"

namespace {

using platform::HeadlessWindow;
using testing_support::DialogHarness;

TEST(GeneratorDialog, StartsWithTheDefaults) {
    DialogHarness harness;
    // A count other than 0 beforehand, so that the 0 below shows that OnInitDialog resets it.
    g_nCodCount = 5;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) {
        EXPECT_EQ(window.GetItemText(IDC_FOLDER), CString(""));
        EXPECT_EQ(window.GetItemText(IDC_COD_LIST), CString(""));
        EXPECT_EQ(window.GetItemText(IDC_NAME), CString(""));
        EXPECT_EQ(window.GetItemText(IDC_VERSION), CString("1.0"));
        EXPECT_EQ(window.GetItemText(IDC_DESCRIPTION), CString("Moltravik"));
        EXPECT_EQ(window.GetItemText(IDC_VENDOR), CString("Moltravik"));
        EXPECT_EQ(g_nCodCount, 0);
        EXPECT_NE(window.Icon(true), nullptr);
        // One icon handle serves as both the big and the small icon.
        EXPECT_EQ(window.Icon(true), window.Icon(false));
    });
}

TEST(GeneratorDialog, ReadOnlyBoxesRefuseTyping) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) {
        EXPECT_FALSE(window.Type(IDC_FOLDER, "/x"));
        EXPECT_FALSE(window.Type(IDC_COD_LIST, "x.cod\r\n"));
        EXPECT_TRUE(window.Type(IDC_NAME, "x"));
    });
}

TEST(GeneratorDialog, GenerateNeverEndsTheDialogAndCancelDoes) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) {
        // No folder has been chosen, so the stored list is empty and this click produces the one
        // message expected below.
        window.Click(IDOK);
        EXPECT_TRUE(window.IsOpen());
        window.Click(IDCANCEL);
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.Result(), IDCANCEL);
    });
    EXPECT_EQ(harness.messages, std::vector<std::string>{testing_support::messages::kNoCodFiles.Get()});
}

TEST(GeneratorDialog, SystemMenuEndsWithTheAboutEntry) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) {
        const auto& items = window.SystemMenuItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].flags, MF_SEPARATOR);
        EXPECT_EQ(items[1].flags, MF_STRING);
        EXPECT_EQ(items[1].id, static_cast<UINT>(ID_SYS_ABOUT));
        EXPECT_EQ(items[1].text, app::Resources().FindString(IDS_ABOUT_MENU));
    });
}

TEST(GeneratorDialog, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
    DialogHarness harness;
    std::vector<UINT> opened;
    UINT current = 0;
    harness.Run([&](HeadlessWindow& window, CGeneratorDlg& dialog) {
        // The About box is modal: the system command returns only once the box closes, so this
        // hook has to click its OK button.
        harness.side.onDialogOpen = [&](HeadlessWindow& about) {
            EXPECT_EQ(about.Layout().id, IDD_ABOUT);
            opened.push_back(current);
            about.Click(IDOK);
        };
        // Typed text reaches m_strName only through UpdateData(TRUE). The member staying empty
        // below shows that system commands do not exchange the form.
        window.Type(IDC_NAME, "typed");
        // Masked with 0xFFF0, the values 0x0010, 0x001F and 0x10015 all give 0x0010 and open the
        // box. 0x0020 keeps its value, 0x000F gives 0, and SC_MOVE keeps its high bits, so these
        // three go to the default handling.
        for (UINT nID : {0x0010u, 0x001Fu, 0x0020u, 0x000Fu, 0x0001'0015u, static_cast<UINT>(SC_MOVE)}) {
            current = nID;
            window.SysCommand(nID);
        }
        EXPECT_EQ(window.GetItemText(IDC_NAME), CString("typed"));
        EXPECT_TRUE(dialog.m_strName.IsEmpty());
        EXPECT_TRUE(window.IsOpen());
        window.SysCommand(SC_CLOSE);
        EXPECT_FALSE(window.IsOpen());
    });
    EXPECT_EQ(opened, (std::vector<UINT>{0x0010u, 0x001Fu, 0x0001'0015u}));
}

TEST(GeneratorDialog, MessageBoxesCarryTheApplicationName) {
    DialogHarness harness;
    harness.Run([](HeadlessWindow& window, CGeneratorDlg&) { window.Click(IDOK); });
    EXPECT_EQ(harness.captions, std::vector<std::string>{"moltravik-test"});
}

}  // namespace
