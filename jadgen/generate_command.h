// jadgen [generate] FOLDER: the folder listed as the dialog's "..." lists it,
// the form filled in as the dialog fills it, the options standing for text
// typed into its boxes, and Generate run on it.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

// The words after "generate" (or after the program's name); the exit status.
int RunGenerateCommand(const std::vector<std::string>& words, platform::Services& services);
