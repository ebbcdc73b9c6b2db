// The Windows program's entry: the Win32 side runs the application object.
#include "platform/afxwin.h"
#include "platform/win32/win32_window_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    platform::Win32WindowSystem side(instance);
    return platform::RunApplication(side);
}
