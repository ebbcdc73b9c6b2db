#pragma once

#include "platform/resources.h"

namespace app {

// The program's dialogs, strings and icons as data, for the sides that
// read them from here rather than from a compiled resource section.
const platform::ResourceTable& Resources();

}  // namespace app
