#include "tests/win32/ui_driver.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "tests/win32/check.h"

namespace win32_test {
namespace {

DWORD g_interfaceThread = 0;
HWND g_markerWindow = nullptr;
// Written by MarkerProc on the interface thread and polled by Settle on the driving thread, hence
// atomic. g_markersPosted is touched only by Settle, so Settle belongs to one thread.
std::atomic<LONG> g_markersTaken{0};
LONG g_markersPosted = 0;
constexpr UINT kMarker = WM_APP + 1;

[[noreturn]] void GiveUp(const std::string& what) {
    Record(false, "gave up waiting for " + what, __FILE__, __LINE__);
    Summary();
    // ExitProcess skips the C runtime's normal exit, so buffered output is flushed by hand.
    std::fflush(stdout);
    ExitProcess(1);
}

// The first call only measures. Passing the byte count keeps a terminator out of the result, and
// empty input gives an empty string.
std::wstring Widen(const std::string& utf8) {
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// The \\?\ form reaches paths longer than MAX_PATH.
std::wstring LongPath(const std::string& path) { return L"\\\\?\\" + Widen(path); }

LRESULT CALLBACK MarkerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMarker) {
        g_markersTaken = static_cast<LONG>(wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void SetInterfaceThread(DWORD threadId) { g_interfaceThread = threadId; }

std::string WindowText(HWND window) {
    // The extra character is room for the terminator; the resize then trims to what was copied.
    // For "OK" the buffer is 3 and the result 2.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ClassName(HWND window) {
    char name[256];
    int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, static_cast<size_t>(length > 0 ? length : 0));
}

namespace {

// Lives on FindDialog's stack, which is enough because EnumThreadWindows returns only after its
// last callback.
struct DialogSearch {
    const std::function<bool(HWND)>& match;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    // #32770 is the system's window class for dialogs, message boxes included. The caller's match
    // runs only on visible ones, and the first hit stops the search.
    if (IsWindowVisible(window) && ClassName(window) == "#32770" && search.match(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindDialog(const std::function<bool(HWND)>& match) {
    DialogSearch search{match, nullptr};
    EnumThreadWindows(g_interfaceThread, MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindDialogByCaption(const std::string& caption) {
    return FindDialog([&](HWND window) { return WindowText(window) == caption; });
}

// Checks before the first sleep, so a condition already true costs nothing. 3000 attempts of 10 ms
// give at least 30 seconds before GiveUp, which does not return.
void WaitUntil(const std::function<bool()>& condition, const std::string& what) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (condition()) return;
        Sleep(10);
    }
    GiveUp(what);
}

HWND WaitForDialog(const std::function<bool(HWND)>& match, const std::string& what) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindDialog(match)) != nullptr; }, what);
    return found;
}

void WaitUntilGone(HWND window, const std::string& what) {
    WaitUntil([&] { return !IsWindow(window); }, what);
}

// A window's messages go to the thread that created it, so this must run on the interface thread.
// HWND_MESSAGE keeps the window invisible and out of enumeration.
void MakeMarkerWindow() {
    WNDCLASSA marker{};
    marker.lpfnWndProc = MarkerProc;
    marker.hInstance = GetModuleHandleA(nullptr);
    marker.lpszClassName = "MoltravikTestMarker";
    RegisterClassA(&marker);
    g_markerWindow =
        CreateWindowA(marker.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, marker.hInstance, nullptr);
}

// Returns once the interface thread has handled everything posted to it before the marker. Calling
// it on the interface thread itself would block the queue it waits for.
void Settle() {
    // Posted messages come out of the thread's queue in order, whichever
    // modal loop takes them.
    LONG marker = ++g_markersPosted;
    PostMessageA(g_markerWindow, kMarker, static_cast<WPARAM>(marker), 0);
    WaitUntil([&] { return g_markersTaken == marker; }, "the interface thread to take its messages");
}

ShownMessage AnswerMessageBox(HWND owner) {
    HWND box = WaitForDialog([&](HWND window) { return GetWindow(window, GW_OWNER) == owner; }, "a message box");
    // Both texts are read before the button press, because the box and its controls are destroyed
    // by it.
    ShownMessage shown{WindowText(box), WindowText(GetDlgItem(box, 0xFFFF))};
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitUntilGone(box, "the message box to close");
    return shown;
}

// The low word of lParam is the repeat count and the scan code starts at bit 16. Key-up also sets
// bits 30 and 31, for a key that was down and is now released. Enter, scan code 0x1C, gives
// 0x001C0001 and then 0xC01C0001.
void PressKey(HWND control, WPARAM key) {
    UINT scanCode = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageA(control, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scanCode << 16)));
    PostMessageA(control, WM_KEYUP, key, static_cast<LPARAM>(1 | (scanCode << 16) | (3u << 30)));
}

GUITHREADINFO InterfaceState() {
    GUITHREADINFO state{};
    // GetGUIThreadInfo fails unless the size is set. After a failure the handles stay null, and so
    // does FocusOf.
    state.cbSize = sizeof state;
    GetGUIThreadInfo(g_interfaceThread, &state);
    return state;
}

HWND FocusOf() { return InterfaceState().hwndFocus; }

// Copies the window's rectangle from the screen, so anything lying over the window is in the
// picture too. The repaint and Settle come first to let pending changes appear.
bool SaveWindowPicture(HWND window, const std::string& path) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    RECT box;
    GetWindowRect(window, &box);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height means rows run bottom-up, the order a BMP file stores them in, so the bits
    // can be written unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, picture);
    bool copied = BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY) != FALSE;
    // GDI may batch drawing calls; the flush completes the copy before the bits are read directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 and takes 304.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    size_t imageSize = stride * static_cast<size_t>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + imageSize);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    if (bits) bytes.append(static_cast<const char*>(bits), imageSize);
    // A bitmap can't be deleted while selected into a device context, so the previous one goes
    // back first.
    SelectObject(memory, previous);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Checked only after the cleanup, so a failed copy releases its handles as well.
    if (!copied || !bits) return false;
    WriteBytes(path, bytes);
    return true;
}

void MakeFolder(const std::string& path) { CreateDirectoryW(LongPath(path).c_str(), nullptr); }

// Replaces an existing file. Success or failure goes to Record rather than to the caller, and a
// short write counts as failure.
void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD wrote = 0;
    bool ok = file != INVALID_HANDLE_VALUE &&
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
              wrote == bytes.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    Record(ok, "could not write " + path, __FILE__, __LINE__);
}

// A file that can't be opened and an empty file both give an empty string; Exists tells them
// apart.
std::string ReadBytes(const std::string& path) {
    HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// True for folders as well as files.
bool Exists(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace win32_test
