// The services seam: the operating system's verbs that the rules use, on
// files, folders, the current directory and dynamic libraries. One real
// implementation per operating system; tests pass in their own to fail a
// write or to count loads. Nothing here decides what a user could see as a
// rule: which names are listed, in which order, and what a size means are
// the callers' business.
//
// A folder is opened once and then used through its handle: files are made,
// probed and renamed in the folder that was opened, even when its path is
// given to another folder meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

struct FolderEntry {
    CString name;  // the long file name, no folder
    bool isDirectory;  // a link to a directory counts as one
};

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;
using FolderHandle = intptr_t;
constexpr FolderHandle kNoFolder = -1;
using LibraryHandle = void*;
using ProcessHandle = intptr_t;
constexpr ProcessHandle kNoProcess = -1;

// A child process of this program, and the two pipes that lead to its
// standard input and from its standard output.
struct ChildProcess {
    ProcessHandle process = kNoProcess;
    FileHandle input = kNoFile;   // written with WriteToFile, closed with CloseFile
    FileHandle output = kNoFile;  // read with ReadFromPipe, closed with CloseFile
};

class Services {
public:
    virtual ~Services() = default;

    // Opens the folder that a path names, links followed; kNoFolder when it
    // is none. While it is open, the folder cannot be removed or renamed
    // where the system allows that.
    virtual FolderHandle OpenFolder(const CString& path) = 0;
    // Opens the entry `name` of an open folder when it is a folder itself: a
    // link, junction or other redirection in its place is refused.
    virtual FolderHandle OpenSubfolder(FolderHandle parent, const CString& name) = 0;
    virtual void CloseFolder(FolderHandle folder) = 0;
    // Makes the folder `name` in an open folder; false when it exists or
    // cannot be made.
    virtual bool MakeSubfolder(FolderHandle parent, const CString& name) = 0;

    // Every entry of the folder but "." and "..", in the order the file
    // system gives them; false when it cannot be read.
    virtual bool ListFolder(FolderHandle folder, std::vector<FolderEntry>& entries) = 0;

    // The size of the regular file `name` in the folder; false when it is
    // not one or cannot be opened. Opening never blocks on a FIFO or device.
    virtual bool FileSize(FolderHandle folder, const CString& name, uint64_t& size) = 0;
    // Up to `count` bytes from the start of the regular file `name`.
    virtual bool ReadFileStart(FolderHandle folder, const CString& name, size_t count, std::string& bytes) = 0;
    // The whole regular file `name`, handed to `chunk` piece by piece in
    // bounded buffers; false when it cannot be opened or read, or when
    // `chunk` returns false.
    virtual bool ReadFileChunks(FolderHandle folder, const CString& name,
                                const std::function<bool(std::string_view)>& chunk) = 0;

    // A new, empty file in the folder whose name no other file has, open
    // for writing; kNoFile when it cannot be made. Its name goes to `name`.
    virtual FileHandle CreateTempFile(FolderHandle folder, CString& name) = 0;
    virtual bool WriteToFile(FileHandle file, const std::string& bytes) = 0;
    // False when what was written may not have reached the file.
    virtual bool CloseFile(FileHandle file) = 0;
    // Moves `from` over `to` inside the folder, replacing any file of that name.
    virtual bool RenameOver(FolderHandle folder, const CString& from, const CString& to) = 0;
    // Moves `from` to `to` inside the folder only while no file is named
    // `to`, in one step: a file that another program puts there meanwhile
    // is never replaced. False when `to` is there, or on any failure.
    virtual bool RenameNew(FolderHandle folder, const CString& from, const CString& to) = 0;
    virtual void RemoveFile(FolderHandle folder, const CString& name) = 0;

    // A new, empty folder of this process's own in the system's place for
    // temporary files, open; kNoFolder when none can be made. Its path goes
    // to `path`.
    virtual FolderHandle MakeTemporaryFolder(CString& path) = 0;
    // Removes a folder that MakeTemporaryFolder made, with all it holds; a
    // link inside is removed, never followed.
    virtual void RemoveTemporaryFolder(const CString& path) = 0;

    // The path made absolute against the current directory, without
    // resolving links; "." components and doubled separators are dropped.
    virtual CString AbsolutePath(const CString& path) = 0;
    virtual bool CurrentDirectory(CString& path) = 0;
    virtual bool ChangeDirectory(const CString& path) = 0;
    // Makes the open folder the current directory.
    virtual bool ChangeDirectory(FolderHandle folder) = 0;

    // Loads a library by its bare file name, first from the executable's own
    // folder, then from the system's places; null on failure.
    virtual LibraryHandle OpenLibrary(const char* fileName) = 0;
    // Where OpenLibrary looks for the file, in order, in words for a reader.
    virtual std::vector<std::string> LibraryPlaces(const char* fileName) = 0;
    virtual void* LibrarySymbol(LibraryHandle library, const char* name) = 0;
    virtual void CloseLibrary(LibraryHandle library) = 0;

    // Starts this program's own executable (never one found by a search)
    // again with `arguments` after its name. Its standard input and output
    // are pipes to the caller, its standard error is the caller's; it holds
    // no other handle of the caller's. Ctrl-C does not reach it at first:
    // on POSIX it starts with SIGINT blocked, on Windows in a process group
    // of its own. False, with nothing left open, when it cannot be started. A write to the input of a child that
    // has ended fails rather than end the caller.
    virtual bool StartOwnProgram(const std::vector<std::string>& arguments, ChildProcess& child) = 0;
    // What the pipe holds now, at least one byte, waiting for it when it
    // is empty; false at the pipe's end (every writer closed it) or on error.
    virtual bool ReadFromPipe(FileHandle pipe, std::string& bytes) = 0;
    // Waits for the child to end and releases it; its exit status, or -1
    // when a signal ended it.
    virtual int WaitForChild(ProcessHandle process) = 0;
};

// Closes a folder handle when it goes.
class OpenedFolder {
public:
    OpenedFolder(Services& services, FolderHandle folder) : m_services(services), m_folder(folder) {}
    ~OpenedFolder() {
        if (m_folder != kNoFolder) m_services.CloseFolder(m_folder);
    }
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;

    FolderHandle get() const { return m_folder; }
    bool IsOpen() const { return m_folder != kNoFolder; }

private:
    Services& m_services;
    FolderHandle m_folder;
};

// The operating system's services (POSIX or Win32, by the build).
Services& SystemServices();

}  // namespace platform
