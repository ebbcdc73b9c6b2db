// The window seam: what the framework layer asks of a window system. Each
// side (headless, Win32, Qt) implements it; the dialogs never see which.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class CDialog;

namespace platform {

// The live window of one dialog, owned by its side for one modal run.
class Window {
public:
    virtual ~Window() = default;
    virtual CString GetItemText(int id) const = 0;
    virtual void SetItemText(int id, const CString& text) = 0;
    virtual void End(int result) = 0;
    virtual LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window's own copy of its system menu; null when it has none.
    virtual HMENU SystemMenu() = 0;
    virtual bool Iconic() const = 0;
    virtual RECT ClientRect() const = 0;
    virtual HDC BeginPaint() = 0;
    virtual void EndPaint(HDC dc) = 0;
    virtual void DrawIconAt(HDC dc, int x, int y, HICON icon) = 0;
    // The standard handling of the message now being dispatched.
    virtual LRESULT Default() = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Creates the dialog's window from its template, runs OnInitDialog and
    // the modal loop, and returns the result given to EndDialog.
    virtual int RunModal(CDialog& dialog) = 0;
    virtual void ShowMessageBox(const CString& text, const CString& caption, UINT type) = 0;
    // False when the user cancelled; otherwise the chosen folder's full path.
    virtual bool BrowseForFolder(const CString& title, CString& folder) = 0;
    virtual bool AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) = 0;
    virtual HICON LoadIconResource(int id) = 0;
    virtual bool LoadStringResource(unsigned id, CString& text) = 0;
    virtual int SystemMetric(int index) = 0;
    virtual void EndWaitCursor() = 0;
    // The executable's file name without its extension.
    virtual CString ApplicationName() = 0;
};

// The side that the running face installed.
WindowSystem& CurrentWindowSystem();
void SetCurrentWindowSystem(WindowSystem* side);

}  // namespace platform
