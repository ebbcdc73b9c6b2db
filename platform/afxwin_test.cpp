/*
 * Runs one modal dialog on the headless window system and checks field exchange and message maps
 * through it. DoModal opens the dialog, and the callback then types and clicks as a user would.
 * ProbeDialog records which of its handlers ran and ProbeApp counts its command, so the
 * expectations after DoModal show where the clicks ended up.
 */
#include "platform/afxwin.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_window_system.h"

namespace {

constexpr int kEdit = 10;
constexpr int kButton = 11;

const platform::ControlTemplate kControls[] = {
    {"", kEdit, "Edit", 0x50810080, 0, 0, 10, 10},
    {"Go", kButton, "Button", 0x50010000, 0, 0, 10, 10},
};
const platform::DialogTemplate kDialogs[] = {{7, true, 0, 0, 100, 50, 0, 0, "T", 9, "F", kControls}};
const platform::ResourceTable kResources{kDialogs, {}, {}};

class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(7) {}
    CString m_strValue = "stored";
    std::vector<std::string> calls;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, m_strValue); }
    // Records the call without ending the dialog, so the click on IDOK leaves the window open for
    // the steps after it.
    void OnOK() override { calls.push_back("OnOK"); }
    void OnGo() { calls.push_back("OnGo"); }
};

BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
ON_BN_CLICKED(kButton, ProbeDialog::OnGo)
END_MESSAGE_MAP()

class ProbeApp : public CWinApp {
public:
    ProbeApp() : CWinApp("Probe") {}
    int helps = 0;
    void OnHelpCommand() { ++helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeApp, CWinApp)
ON_COMMAND(0xE146, ProbeApp::OnHelpCommand)
END_MESSAGE_MAP()

TEST(Framework, MessageMapsAndFieldExchange) {
    ProbeApp app;
    platform::HeadlessWindowSystem side(kResources, "probe");
    platform::SetCurrentWindowSystem(&side);
    ProbeDialog dialog;
    side.onDialogOpen = [&](platform::HeadlessWindow& window) {
        // The framework's initialisation puts the stored field into its box.
        EXPECT_EQ(window.GetItemText(kEdit), CString("stored"));
        window.Type(kEdit, "typed");
        // Typing changes only the window's text; the field follows once UpdateData runs.
        EXPECT_EQ(dialog.m_strValue, CString("stored"));
        dialog.UpdateData(TRUE);
        EXPECT_EQ(dialog.m_strValue, CString("typed"));
        window.Click(kButton);
        // IDOK reaches the override through the base class's entry.
        window.Click(IDOK);
        // ProbeDialog's own map has no entry for this id; the count in ProbeApp is expected to
        // rise instead.
        window.Click(0xE146);
        EXPECT_TRUE(window.IsOpen());
        window.Click(IDCANCEL);
        EXPECT_FALSE(window.IsOpen());
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"OnGo", "OnOK"}));
    EXPECT_EQ(app.helps, 1);
    // side is a local object, so it is withdrawn before it goes out of scope.
    platform::SetCurrentWindowSystem(nullptr);
}

}  // namespace
