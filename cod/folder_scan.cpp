/*
 * Turns a folder's entries into a list text of .cod names, and such a text back into names. A path
 * is opened, the open folder is read into entries, and the entries are filtered, sorted and
 * joined. When opening or reading fails, false comes back before the caller's listing is assigned.
 */
#include "cod/folder_scan.h"

#include <algorithm>

#include "cod/listing_order.h"

namespace {

char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

// `extension`: a period and three capital letters.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
    // Also keeps the subtraction below from wrapping. A bare ".cod" is long enough and passes.
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && UpperAscii(tail[1]) == extension[1] && UpperAscii(tail[2]) == extension[2] &&
           UpperAscii(tail[3]) == extension[3];
}

}  // namespace

std::vector<CString> CodListEntries(const CString& codList) {
    std::vector<CString> entries;
    int position = 0;
    while (position < codList.GetLength()) {
        int cr = codList.Find('\r', position);
        if (cr < 0) break;
        entries.push_back(codList.Mid(position, cr - position));
        // For "a.cod\r\nb.cod\r\n" the CRs are at 5 and 12, so the position goes 0, 7, 14 and
        // stops at the length.
        position = cr + 2;
    }
    return entries;
}

bool IsCodFileName(std::string_view name) { return EndsWithExtension(name, ".COD"); }
bool IsJadFileName(std::string_view name) { return EndsWithExtension(name, ".JAD"); }

CodListing CodListingOf(const std::vector<platform::FolderEntry>& entries) {
    std::vector<std::string_view> names;
    for (const platform::FolderEntry& entry : entries) {
        // The views borrow the entries' names, so the sort moves no strings, and the entries must
        // stay as they are until the text is joined.
        std::string_view name(entry.name.bytes());
        if (entry.isDirectory || !IsCodFileName(name) || name.find_first_of("\r\n") != std::string_view::npos) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NtfsNameLess);
    std::string text;
    for (std::string_view name : names) {
        text += name;
        text += "\r\n";
    }
    CodListing listing;
    listing.text = CString(std::move(text));
    listing.count = static_cast<int32_t>(names.size());
    return listing;
}

bool ListCodFiles(platform::Services& services, platform::FolderHandle folder, CodListing& listing) {
    std::vector<platform::FolderEntry> entries;
    if (!services.ListFolder(folder, entries)) return false;
    listing = CodListingOf(entries);
    return true;
}

bool ListCodFolder(platform::Services& services, const CString& folder, CodListing& listing) {
    platform::OpenedFolder opened(services, services.OpenFolder(folder));
    return opened.IsOpen() && ListCodFiles(services, opened.get(), listing);
}
