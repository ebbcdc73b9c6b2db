// The services seam: the file system, the current directory and dynamic
// libraries, as the rest of the program uses them. One real implementation
// per operating system; tests substitute their own to fail a write or to
// count loads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cstring.h"

namespace platform {

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// folder, the separator, name.
inline CString JoinPath(const CString& folder, const CString& name) {
    CString path = folder;
    path += kPathSeparator;
    path += name;
    return path;
}

struct FoundFile {
    CString name;  // the long file name, no folder
    bool isDirectory;
};

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;
using LibraryHandle = void*;

class Services {
public:
    virtual ~Services() = default;

    // The entries of folder whose names end in ".cod" in any letter case,
    // in the order the file system gives them. False when nothing matches
    // or the folder cannot be searched.
    virtual bool FindCodFiles(const CString& folder, std::vector<FoundFile>& found) = 0;

    // The low 32 bits of a file's size; false when it cannot be opened.
    virtual bool FileSize(const CString& path, uint32_t& size) = 0;

    // Reads up to `count` bytes from the start of a file; false when it
    // cannot be opened or read.
    virtual bool ReadFileStart(const CString& path, size_t count, std::string& bytes) = 0;

    // A new, empty file in folder whose name no other file has; kNoFile when
    // it cannot be made. Its path goes to `path`.
    virtual FileHandle CreateTempFileIn(const CString& folder, CString& path) = 0;
    virtual bool WriteToFile(FileHandle file, const std::string& bytes) = 0;
    // False when what was written may not have reached the file.
    virtual bool CloseFile(FileHandle file) = 0;
    // Moves `from` over `to`, replacing any file of that name.
    virtual bool RenameOver(const CString& from, const CString& to) = 0;
    virtual void RemoveFile(const CString& path) = 0;

    // The path made absolute against the current directory, without
    // resolving links; "." components and doubled separators are dropped.
    virtual CString AbsolutePath(const CString& path) = 0;
    virtual bool MakeDirectory(const CString& path) = 0;
    // A directory itself, not a link or other redirection to one.
    virtual bool IsRealDirectory(const CString& path) = 0;
    virtual bool CurrentDirectory(CString& path) = 0;
    virtual bool ChangeDirectory(const CString& path) = 0;

    // Loads a library by its bare file name, first from the executable's own
    // folder, then from the system's places; null on failure.
    virtual LibraryHandle OpenLibrary(const char* fileName) = 0;
    virtual void* LibrarySymbol(LibraryHandle library, const char* name) = 0;
    virtual void CloseLibrary(LibraryHandle library) = 0;

    // Heap blocks handed to a library, from the run time's allocator on
    // every system.
    virtual void* AllocateBlock(size_t size);
    virtual void FreeBlock(void* block);
};

// The services in force: the operating system's own unless a test put its
// fake in place.
Services& CurrentServices();

// Puts a substitute in place for the life of this object.
class ScopedServices {
public:
    explicit ScopedServices(Services& substitute);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* m_previous;
};

// The operating system's services (POSIX or Win32, by the build).
Services& SystemServices();

}  // namespace platform
