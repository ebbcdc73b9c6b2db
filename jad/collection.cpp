/*
 * Finds application folders by a recursive walk from a root, and opens one of them again later by
 * its path. The walk lists a folder, reports it when it holds .cod files, then enters its
 * subfolders through handles opened relative to their parent. The reopening goes down from the
 * root in the same way, one name at a time, so below the root both reach a folder only through
 * OpenSubfolder.
 */
#include "jad/collection.h"

#include <algorithm>
#include <vector>

#include "cod/folder_scan.h"
#include "cod/name_rules.h"
#include "jad/lone_cod.h"

namespace {

bool SameEntryName(const CString& entry, const CString& name) {
#if defined(_WIN32)
    // Windows finds a folder whatever the letter case of the name asked for.
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return std::equal(entry.bytes().begin(), entry.bytes().end(), name.bytes().begin(), name.bytes().end(),
                      [&](char a, char b) { return lower(a) == lower(b); });
#else
    return entry == name;
#endif
}

// The subfolder that the lone-COD stage uses for this folder's archive, or
// an empty name when the folder holds no archive of siblings.
CString ExpansionSubfolder(platform::Services& services, platform::FolderHandle folder, const CodListing& listing) {
    if (listing.count != 1) return CString();
    // The listing text carries line ends, so its single name is cut at the first CR.
    CString entry = listing.text.Left(listing.text.Find('\r'));
    uint64_t size = 0;
    // The archive check takes a 32-bit size, so a file of 4 GiB or more counts as no archive here.
    if (!services.FileSize(folder, entry, size) || size > UINT32_MAX) return CString();
    if (!IsSiblingArchive(services, folder, entry, static_cast<uint32_t>(size))) return CString();
    // For App.cod this gives App, the subfolder that Walk then leaves out.
    return DeriveSoftwareName(listing.text);
}

void Walk(platform::Services& services, platform::FolderHandle folder, const CString& path,
          CollectionVisitor& visitor) {
    std::vector<platform::FolderEntry> entries;
    if (!services.ListFolder(folder, entries)) {
        visitor.Unreadable(path);
        return;
    }
    const CodListing listing = CodListingOf(entries);
    CString owned;
    if (listing.count > 0) {
        // Reported before the subfolders are entered, so a parent comes before what lies below it.
        visitor.Application(path);
        owned = ExpansionSubfolder(services, folder, listing);
    }
    std::vector<CString> subfolders;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isDirectory && !(!owned.IsEmpty() && SameEntryName(entry.name, owned))) {
            subfolders.push_back(entry.name);
        }
    }
    // Byte order, not number order: App-10 comes before App-2, and upper case before lower.
    std::sort(subfolders.begin(), subfolders.end(),
              [](const CString& a, const CString& b) { return a.bytes() < b.bytes(); });
    for (const CString& name : subfolders) {
        // A link or junction in a subfolder's place is refused here.
        platform::OpenedFolder subfolder(services, services.OpenSubfolder(folder, name));
        // A subfolder that does not open is passed over without a call to the visitor.
        if (subfolder.IsOpen()) Walk(services, subfolder.get(), platform::JoinPath(path, name), visitor);
    }
}

}  // namespace

bool FindApplications(platform::Services& services, const CString& root, CollectionVisitor& visitor) {
    platform::OpenedFolder folder(services, services.OpenFolder(root));
    if (!folder.IsOpen()) return false;
    Walk(services, folder.get(), root, visitor);
    return true;
}

platform::FolderHandle OpenApplicationFolder(platform::Services& services, const CString& root,
                                             const CString& folder) {
    const std::string& path = folder.bytes();
    const std::string& base = root.bytes();
    auto isSeparator = [](char ch) { return ch == platform::kPathSeparator || ch == '/'; };
    // The prefix must end at a separator: with the root /a/root, the path /a/rootless/App is
    // refused although it starts with the same bytes.
    if (!path.starts_with(base) || (path.size() > base.size() && !isSeparator(path[base.size()]))) {
        return platform::kNoFolder;
    }
    platform::FolderHandle opened = services.OpenFolder(root);
    // Each folder is closed once the next one below has been tried. A failed step leaves kNoFolder
    // in `opened`, which ends the loop and is returned.
    for (size_t at = base.size(); opened != platform::kNoFolder && at < path.size();) {
        size_t end = at;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        const std::string name = path.substr(at, end - at);
        if (name == "." || name == "..") {
            // The walk names no such folder; one would lead out of the root.
            services.CloseFolder(opened);
            return platform::kNoFolder;
        }
        // Leading or doubled separators give empty names, which are stepped over.
        if (!name.empty()) {
            platform::FolderHandle below = services.OpenSubfolder(opened, CString(name));
            services.CloseFolder(opened);
            opened = below;
        }
        at = end + 1;
    }
    return opened;
}
