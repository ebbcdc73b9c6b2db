// The rules Windows puts on one component of a path: the names it turns
// into devices, the characters it refuses or reads otherwise, and the
// endings it drops. Shared by every check that must keep a name usable on
// Windows, whatever system the check runs on. Names are UTF-8 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9 and LPT1-LPT9 (the digits
// 1-3 also as superscripts), in any case, with or without an extension and
// with spaces before it: Windows opens the device for these in any folder.
bool IsWindowsDeviceName(std::string_view component);

// Why Windows cannot hold this component as a file or folder name of its
// own, or nothing when it can. The reason is a phrase to follow the name it
// speaks of, e.g. "is a device name on Windows". The empty component is
// left to the caller.
std::optional<std::string> WindowsComponentProblem(std::string_view component);
