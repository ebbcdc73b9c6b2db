#include "platform/win32/win32_window_system.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/language.h"

namespace platform {
namespace {

// The resources' language for the language of this run: the script holds
// every dialog and string in these two. Asking by language, rather than
// leaving the choice to the system, keeps the dialogs in the language of
// the messages whatever the system would pick.
LANGID ResourceLanguage() {
    return CurrentLanguage() == Language::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                                  : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

// A resource of the run's language; null when the module has none.
const void* FindResourceData(HINSTANCE module, LPCSTR type, LPCSTR name, DWORD* size) {
    HRSRC found = FindResourceExA(module, type, name, ResourceLanguage());
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) return nullptr;
    if (size) *size = SizeofResource(module, found);
    return LockResource(loaded);
}

// Messages whose answer is the dialog procedure's return value itself
// rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    switch (message) {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return true;
    default:
        return false;
    }
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Centres the dialog on its owner, or in the work area when it has none
// (or the owner is minimised), keeping it inside the work area.
void Centre(HWND dialog, HWND owner) {
    if (owner && IsIconic(owner)) owner = nullptr;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT area = monitor.rcWork;
    RECT around = area;
    if (owner) GetWindowRect(owner, &around);
    RECT box;
    GetWindowRect(dialog, &box);
    int x = around.left + (Width(around) - Width(box)) / 2;
    int y = around.top + (Height(around) - Height(box)) / 2;
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - Width(box)));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - Height(box)));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// ---- one dialog's window ----

bool Win32Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    bool outer = m_defaultWanted;
    m_defaultWanted = false;
    bool handled = m_dialog.OnWndMsg(message, wParam, lParam, &result) && !m_defaultWanted;
    m_defaultWanted = outer;
    return handled;
}

CString Win32Window::GetItemText(int id) const {
    HWND item = GetDlgItem(m_hwnd, id);
    if (!item) return CString();
    std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
    return CString(std::move(text));
}

void Win32Window::SetItemText(int id, const CString& text) { SetDlgItemTextA(m_hwnd, id, text); }

void Win32Window::End(int result) { EndDialog(m_hwnd, result); }

LRESULT Win32Window::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(m_hwnd, message, wParam, lParam);
}

HMENU Win32Window::SystemMenu() { return GetSystemMenu(m_hwnd, FALSE); }

bool Win32Window::Iconic() const { return IsIconic(m_hwnd) != FALSE; }

RECT Win32Window::ClientRect() const {
    RECT rect{};
    GetClientRect(m_hwnd, &rect);
    return rect;
}

HDC Win32Window::BeginPaint() { return ::BeginPaint(m_hwnd, &m_paint); }

void Win32Window::EndPaint(HDC) { ::EndPaint(m_hwnd, &m_paint); }

void Win32Window::DrawIconAt(HDC dc, int x, int y, HICON icon) { DrawIcon(dc, x, y, icon); }

LRESULT Win32Window::Default() {
    // The dialog procedure then answers FALSE, and the dialog manager gives
    // the message its standard handling once the handler returns.
    m_defaultWanted = true;
    return 0;
}

// ---- the side ----

struct Win32WindowSystem::ModalRun {
    Win32WindowSystem& side;
    CDialog& dialog;
    std::optional<Win32Window> window;
};

Win32WindowSystem::Win32WindowSystem(HINSTANCE resources)
    : showFolderBrowser([](BROWSEINFOA& info) { return SHBrowseForFolderA(&info); }), m_resources(resources) {}

HWND Win32WindowSystem::ActiveDialog() const { return m_open.empty() ? nullptr : m_open.back()->Handle(); }

HWND Win32WindowSystem::OwnerFor(const CDialog& dialog) const {
    if (dialog.m_pParentWnd) {
        for (const Win32Window* window : m_open) {
            if (&window->Dialog() == dialog.m_pParentWnd) return window->Handle();
        }
    }
    // A dialog with no parent of its own (the About box) belongs to the one
    // that opened it.
    return ActiveDialog();
}

int Win32WindowSystem::RunModal(CDialog& dialog) {
    const auto* layout = static_cast<const DLGTEMPLATE*>(
        FindResourceData(m_resources, RT_DIALOG, MAKEINTRESOURCEA(dialog.m_nIDTemplate), nullptr));
    if (!layout) return -1;
    ModalRun run{*this, dialog, std::nullopt};
    INT_PTR result = DialogBoxIndirectParamA(m_resources, layout, OwnerFor(dialog), DialogProc,
                                             reinterpret_cast<LPARAM>(&run));
    if (run.window) {
        m_open.erase(std::find(m_open.begin(), m_open.end(), &*run.window));
        dialog.m_pWindow = nullptr;
    }
    return static_cast<int>(result);
}

INT_PTR CALLBACK Win32WindowSystem::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* run = reinterpret_cast<ModalRun*>(lParam);
        Win32Window& window = run->window.emplace(hwnd, run->dialog);
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&window));
        run->dialog.m_pWindow = &window;
        run->side.m_open.push_back(&window);
        Centre(hwnd, GetWindow(hwnd, GW_OWNER));
        // TRUE: the dialog manager focuses the first tab stop.
        return run->dialog.OnInitDialog();
    }
    // Nothing reaches the dialog before WM_INITDIALOG (WM_SETFONT comes first).
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!window) return FALSE;
    LRESULT result = 0;
    if (!window->Dispatch(message, wParam, lParam, result)) return FALSE;
    if (AnswersDirectly(message)) return result;
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

void Win32WindowSystem::ShowMessageBox(const CString& text, const CString& caption, UINT type) {
    MessageBoxA(ActiveDialog(), text, caption, type);
}

bool Win32WindowSystem::BrowseForFolder(const CString& title, CString& folder) {
    // The browser's views are COM objects, which want a single-threaded apartment.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char displayName[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = 0;
    info.lpfn = nullptr;
    bool chosen = false;
    if (PIDLIST_ABSOLUTE item = showFolderBrowser(info)) {
        char path[MAX_PATH] = "";
        if (SHGetPathFromIDListA(item, path)) {
            folder = path;
            chosen = true;
        }
        CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

bool Win32WindowSystem::AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) {
    return AppendMenuA(menu, flags, id, text) != FALSE;
}

HICON Win32WindowSystem::LoadIconResource(int id) { return LoadIconA(m_resources, MAKEINTRESOURCEA(id)); }

bool Win32WindowSystem::LoadStringResource(unsigned id, CString& text) {
    // A string table block holds strings id / 16 * 16 to that + 15, each a
    // count of UTF-16 units and the units; an empty string is no string.
    DWORD size = 0;
    const auto* block = static_cast<const WCHAR*>(
        FindResourceData(m_resources, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), &size));
    if (!block) return false;
    const WCHAR* end = block + size / sizeof(WCHAR);
    const WCHAR* entry = block;
    for (unsigned skipped = 0; skipped < id % 16 && entry < end; ++skipped) entry += 1 + *entry;
    if (entry >= end || *entry == 0 || *entry > end - entry - 1) return false;
    // In the code page of the A functions, as LoadStringA gives it.
    const int units = *entry;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, entry + 1, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string converted(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, entry + 1, units, converted.data(), bytes, nullptr, nullptr);
    text = CString(std::move(converted));
    return true;
}

int Win32WindowSystem::SystemMetric(int index) { return GetSystemMetrics(index); }

void Win32WindowSystem::EndWaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

CString Win32WindowSystem::ApplicationName() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return CString();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t nameStart = path.find_last_of("\\/");
    std::string name = nameStart == std::string::npos ? path : path.substr(nameStart + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return CString(std::move(name));
}

}  // namespace platform
