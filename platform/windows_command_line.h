// The one command line that Windows hands a new process, made from its
// program and arguments so that the program's C run time splits it back
// into exactly those words.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The program path in quotes (a path holds no quote), then each argument:
// bare when it holds no blank or quote and is not empty, else quoted, with
// each quote and the backslashes before a quote or the closing quote
// doubled as the run time's rules ask.
std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
