// Listing a folder's .cod files into a COD list text: each name followed
// by CR LF, the last one included, in the order the file system gives them.
#pragma once

#include "platform/cstring.h"

struct CodListing {
    CString text;
    int32_t count = 0;
};

// False when the search could not start (nothing matches "*.cod", or the
// folder cannot be searched). Entries that are folders, and names that
// hold CR or LF, are skipped.
bool ListCodFolder(const CString& folder, CodListing& listing);

// The browser's title.
inline constexpr const char* kBrowseTitle = "请选择cod所在的文件夹:";
