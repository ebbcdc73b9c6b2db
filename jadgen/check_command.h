// jadgen check FOLDER: what in the folder would make the handheld refuse or
// mis-install the application, one finding a line. Writes nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

// The findings of the folder as "FILE: text" lines, in listing order; false
// when the folder cannot be read.
bool CheckFolderFindings(platform::Services& services, const CString& folder, std::vector<std::string>& lines);

// The words after "check"; the exit status: 0 nothing found, 1 findings or
// an unreadable folder, 2 a usage error.
int RunCheckCommand(const std::vector<std::string>& words, platform::Services& services);
