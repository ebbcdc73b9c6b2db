// What the driver thread of the dialog tests does in the user's place:
// find the program's windows, wait for the user interface to get somewhere,
// answer message boxes, and take pictures. Files are made through the wide
// functions, apart from the A functions under test.
#pragma once

#include "platform/types.h"

#include <functional>
#include <string>

namespace win32_test {

// The thread that runs the dialogs; set before the driver starts.
void SetInterfaceThread(DWORD threadId);

std::string WindowText(HWND window);
std::string ClassName(HWND window);

// A visible dialog box of the interface thread that `match` accepts; null
// when there is none now.
HWND FindDialog(const std::function<bool(HWND)>& match);
HWND FindDialogByCaption(const std::string& caption);

// Waits until `condition` holds. The bound only keeps a broken run from
// hanging: on reaching it the run fails and ends, naming `what`.
void WaitUntil(const std::function<bool()>& condition, const std::string& what);
HWND WaitForDialog(const std::function<bool(HWND)>& match, const std::string& what);
void WaitUntilGone(HWND window, const std::string& what);

// A window of the interface thread that counts the markers posted to it.
// Made on that thread before the dialogs run.
void MakeMarkerWindow();
// Returns once the interface thread has taken every message posted before.
void Settle();

struct ShownMessage {
    std::string caption;
    std::string text;
};
// Waits for the message box that `owner` shows, reads it and presses OK.
// While it waits, `owner` shows nothing else.
ShownMessage AnswerMessageBox(HWND owner);

// Presses a key on the control as the keyboard would: the dialog's loop
// gets it through its queue.
void PressKey(HWND control, WPARAM key);

// Focus, capture and move state of the interface thread.
GUITHREADINFO InterfaceState();
HWND FocusOf();

// Saves what the screen shows of the window as a 24-bit BMP.
bool SaveWindowPicture(HWND window, const std::string& path);

void MakeFolder(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

}  // namespace win32_test
