// The Win32 side: each dialog is a real modal dialog box made from the
// program's own template resource, and every message it gets goes through
// the dialog's message map.
#pragma once

#include "platform/types.h"

#include <shlobj.h>

#include <functional>
#include <vector>

#include "platform/afxwin.h"
#include "platform/window_system.h"

namespace platform {

class Win32Window final : public Window {
public:
    Win32Window(HWND hwnd, CDialog& dialog) : m_hwnd(hwnd), m_dialog(dialog) {}

    HWND Handle() const { return m_hwnd; }
    const CDialog& Dialog() const { return m_dialog; }

    // Runs the message through the dialog's map. False when no entry took
    // it, or the entry asked for the standard handling (Default): the
    // dialog manager's own procedure then handles it.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CString GetItemText(int id) const override;
    void SetItemText(int id, const CString& text) override;
    void End(int result) override;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    HMENU SystemMenu() override;
    bool Iconic() const override;
    RECT ClientRect() const override;
    HDC BeginPaint() override;
    void EndPaint(HDC dc) override;
    void DrawIconAt(HDC dc, int x, int y, HICON icon) override;
    LRESULT Default() override;

private:
    HWND m_hwnd;
    CDialog& m_dialog;
    PAINTSTRUCT m_paint{};
    bool m_defaultWanted = false;  // for the message being dispatched
};

class Win32WindowSystem final : public WindowSystem {
public:
    // The dialog templates, icons and strings come from `resources`, the
    // program's own module; dialogs and strings in the language of the run.
    explicit Win32WindowSystem(HINSTANCE resources);

    // Shows the folder browser and returns the chosen item, null for
    // cancel. The system's SHBrowseForFolderA unless a test answers.
    std::function<PIDLIST_ABSOLUTE(BROWSEINFOA& info)> showFolderBrowser;

    int RunModal(CDialog& dialog) override;
    void ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
    // A chosen item with no file-system path (the computer, the control
    // panel) counts as a cancel: the form keeps what it had.
    bool BrowseForFolder(const CString& title, CString& folder) override;
    bool AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) override;
    HICON LoadIconResource(int id) override;
    bool LoadStringResource(unsigned id, CString& text) override;
    int SystemMetric(int index) override;
    void EndWaitCursor() override;
    CString ApplicationName() override;

    // The innermost dialog open on this side; null when none is.
    HWND ActiveDialog() const;

private:
    struct ModalRun;
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerFor(const CDialog& dialog) const;

    HINSTANCE m_resources;
    std::vector<Win32Window*> m_open;  // innermost last
};

}  // namespace platform
