// The Windows program's entry: the Win32 side runs the application object.
#include "platform/afxwin.h"
#include "platform/language.h"
#include "platform/win32/win32_window_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The language is chosen once, from the user's interface language; the
    // dialogs, strings and messages all follow it.
    platform::SetCurrentLanguage(platform::SystemLanguage());
    platform::Win32WindowSystem side(instance);
    return platform::RunApplication(side);
}
