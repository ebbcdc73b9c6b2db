// The lone-COD stage of Generate: a folder whose one .cod is larger than
// COD_ARCHIVE_THRESHOLD holds a zip of sibling .cod files. It is extracted
// into a subfolder named after the software, and the descriptor is then
// written there, for the extracted files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jad/generate_sink.h"
#include "platform/services.h"
#include "unzip/zip_dll_wrapper.h"

// A lone .cod larger than this is an archive of sibling .cod files.
constexpr uint32_t COD_ARCHIVE_THRESHOLD = 120000;

enum class LoneCodResult {
    NotApplicable,      // nothing changed
    Expanded,           // the folder and list name the subfolder and what the archive held
    SizeProbeFailed,    // the lone file's size could not be read
    LibraryNotLoaded,   // "Must be initialized"
    SubfolderUnusable,  // the subfolder's place holds a link, a file, or nothing could be made
    ExtractionFailed,   // the library reported errors, or "Files not added" / "Cannot finalize"
    NothingExtracted,   // the archive held no .cod file at the subfolder's top
    DescriptorKept,     // the subfolder holds the kept descriptor: nothing extracted
};

// Whether the file `name` of the folder, of `size` bytes, is an archive of
// sibling .cod files: larger than COD_ARCHIVE_THRESHOLD and no single large
// module, which would not begin as a zip.
bool IsSiblingArchive(platform::Services& services, platform::FolderHandle folder, const CString& name,
                      uint64_t size);

struct ArchiveMember {
    CString name;
    std::string bytes;
};

// The .cod files that the archive `name` of the folder holds at its top,
// extracted into a temporary folder of their own, read back whole, and the
// folder removed. The library's reports go to `show`. False when the
// library cannot be loaded, no temporary folder can be made, or the library
// reported an error.
bool ReadArchiveMembers(platform::Services& services, const CString& folderPath, const CString& name,
                        const std::function<void(const CString&)>& show, std::vector<ArchiveMember>& members);

// The folder that Generate works in: its path, its COD list text, and the
// folder itself, open.
struct WorkingFolder {
    CString path;
    CString codList;
    platform::FolderHandle handle = platform::kNoFolder;
};

// Runs the stage when the last scan listed one name. `subfolder` starts as
// kNoFolder; once the subfolder is open, it holds it and the caller closes it; on Expanded the
// descriptor goes there. On every result past the library's load,
// `folder.path` names the subfolder; on Expanded `folder.codList` is what
// the archive held. With `keptDescriptor`, a subfolder that holds that file
// already is left as it is (DescriptorKept, `folder.path` naming it).
LoneCodResult ExpandLoneCod(int32_t codCount, const CString& name, WorkingFolder& folder,
                            platform::FolderHandle& subfolder, CZipDllWrapper& unzip, platform::Services& services,
                            GenerateSink& sink, const CString* keptDescriptor = nullptr);
