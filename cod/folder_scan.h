// Listing a folder's .cod files into a COD list text: each name followed
// by CR LF, the last one included.
#pragma once

#include <string_view>
#include <vector>

#include "platform/cstring.h"
#include "platform/services.h"

struct CodListing {
    CString text;
    int32_t count = 0;
};

// The names of a COD list text: each run up to a CR; the walk steps over
// the CR and the LF after it, so a last name without its CR LF is not one.
std::vector<CString> CodListEntries(const CString& codList);

// A name ending in ".cod", or in ".jad", in any letter case.
bool IsCodFileName(std::string_view name);
bool IsJadFileName(std::string_view name);

// The .cod files among a folder's entries, in listing order. Folders (and
// links to them) are skipped, and so are names that hold CR or LF, which
// would split into other entries of the list and which no Windows or device
// file system can hold.
CodListing CodListingOf(const std::vector<platform::FolderEntry>& entries);
// The same for the folder, listed; false when it cannot be read.
bool ListCodFiles(platform::Services& services, platform::FolderHandle folder, CodListing& listing);
// The same for a folder by its path.
bool ListCodFolder(platform::Services& services, const CString& folder, CodListing& listing);
