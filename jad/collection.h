// A collection: every folder under a root that holds .cod files is one
// application. Links are never followed, and the subfolder that the
// lone-COD stage expands an archive into belongs to the archive's folder.
#pragma once

#include "platform/cstring.h"
#include "platform/services.h"

// What the walk finds, told as it finds it, in name order depth first, so
// that the applications found first can be made while it goes on.
class CollectionVisitor {
public:
    virtual ~CollectionVisitor() = default;
    virtual void Application(const CString& path) = 0;
    // A folder whose entries could not be read.
    virtual void Unreadable(const CString& path) = 0;
};

// The root itself counts as well when it holds .cod files. False when the root cannot be opened as a folder.
bool FindApplications(platform::Services& services, const CString& root, CollectionVisitor& visitor);

// An application's folder, found by the walk below `root`, opened again
// from the root through subfolders that are no links: a link put in the
// place of the folder, or of any folder between, since the walk leads
// nowhere. The root itself is opened as named. kNoFolder when the folder
// is not below the root, or cannot be reached so.
platform::FolderHandle OpenApplicationFolder(platform::Services& services, const CString& root,
                                             const CString& folder);
