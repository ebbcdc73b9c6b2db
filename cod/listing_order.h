// The order in which a folder's names are listed on every machine: the one
// NTFS keeps, so that the list, and the name proposed from its first entry,
// come out alike under Windows and elsewhere.
#pragma once

#include <string_view>

// Whether name a lists before name b. A name that is valid UTF-8 becomes
// UTF-16 code units, each upcased as NTFS does (a BMP letter to its simple
// uppercase; the units of a surrogate pair stay as they are). A name that
// is not UTF-8 becomes one unit per byte, with only a-z upcased, so such
// names keep the byte order among themselves. The units compare one by one
// and a name that is a prefix of the other comes first. Names with the same
// units compare by their raw bytes, so only equal names tie: a strict weak,
// total order for std::sort, the same on every machine.
bool NtfsNameLess(std::string_view a, std::string_view b);
