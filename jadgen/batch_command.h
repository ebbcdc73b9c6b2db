// jadgen batch ROOT: every application of a collection through the same
// Generate as jadgen FOLDER, several at once.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

// The words after "batch"; the exit status.
int RunBatchCommand(const std::vector<std::string>& words, platform::Services& services);
