// What in a folder would make the device refuse or mis-install the
// application: names, modules that are not what their files say, sibling
// numbering, and descriptors that no longer match the files. Reads only
// what it is given; writes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cstring.h"

enum class FolderEntryKind { Cod, Descriptor };

struct FolderEntry {
    CString fileName;  // without folder
    FolderEntryKind kind;
    // The file's whole content; nothing when it cannot be read. Called at
    // most once.
    std::function<std::optional<std::string>()> read;
};

struct Finding {
    CString file;
    CString text;  // shown as "FILE: text"
};

// The findings in the entries' order; each entry's own in a fixed order.
std::vector<Finding> CheckFolder(const std::vector<FolderEntry>& entries);
