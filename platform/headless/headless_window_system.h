// The headless side: control texts held in memory, and message boxes, the
// folder browser and the user's actions answered by the caller. It serves
// the command line and the tests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/afxwin.h"
#include "platform/resources.h"
#include "platform/window_system.h"

namespace platform {

class HeadlessWindowSystem;

struct MenuItem {
    UINT flags;
    UINT id;
    std::string text;
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(const DialogTemplate& layout, CDialog& dialog);

    // What a user can do while the dialog is open.
    // Typing replaces the text of an edit box; a read-only box or a control
    // that is not an edit box refuses it (false).
    bool Type(int id, const CString& text);
    void Click(int id);
    void SysCommand(UINT nID, LPARAM lParam = 0);

    bool IsOpen() const { return m_open; }
    int Result() const { return m_result; }
    const DialogTemplate& Layout() const { return m_layout; }
    CDialog& Dialog() { return m_dialog; }
    const std::vector<MenuItem>& SystemMenuItems() const { return m_systemMenu; }
    HICON Icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }

    CString GetItemText(int id) const override;
    void SetItemText(int id, const CString& text) override;
    void End(int result) override;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    HMENU SystemMenu() override;
    bool Iconic() const override { return false; }
    RECT ClientRect() const override;
    HDC BeginPaint() override { return nullptr; }
    void EndPaint(HDC) override {}
    void DrawIconAt(HDC, int, int, HICON) override {}
    LRESULT Default() override;

    std::vector<MenuItem>& MenuOf(HMENU menu);

private:
    const ControlTemplate* FindControl(int id) const;

    const DialogTemplate& m_layout;
    CDialog& m_dialog;
    std::map<int, CString> m_texts;
    std::vector<MenuItem> m_systemMenu;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    UINT m_sysCommand = 0;  // the system command being dispatched, for Default
    bool m_open = true;
    int m_result = -1;
};

class HeadlessWindowSystem final : public WindowSystem {
public:
    HeadlessWindowSystem(const ResourceTable& resources, CString applicationName);

    // Plays the user while a dialog is open; when it returns with the
    // dialog still open, the user closes it with the close box.
    std::function<void(HeadlessWindow&)> onDialogOpen;
    std::function<void(const CString& text, const CString& caption)> onMessageBox;
    // Answers the folder browser: false for cancel.
    std::function<bool(const CString& title, CString& folder)> onBrowseForFolder;

    int waitCursorEnds = 0;

    int RunModal(CDialog& dialog) override;
    void ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
    bool BrowseForFolder(const CString& title, CString& folder) override;
    bool AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) override;
    HICON LoadIconResource(int id) override;
    bool LoadStringResource(unsigned id, CString& text) override;
    int SystemMetric(int index) override;
    void EndWaitCursor() override { ++waitCursorEnds; }
    CString ApplicationName() override { return m_applicationName; }

private:
    const ResourceTable& m_resources;
    CString m_applicationName;
    std::vector<HeadlessWindow*> m_open;  // innermost last
};

}  // namespace platform
