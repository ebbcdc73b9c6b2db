#pragma once

#include "platform/language.h"
#include "platform/resources.h"

namespace app {

// The program's dialogs, strings and icons as data, for the sides that
// read them from here rather than from a compiled resource section: in
// the language given, or in the language of this run.
const platform::ResourceTable& Resources(platform::Language language);
const platform::ResourceTable& Resources();

}  // namespace app
