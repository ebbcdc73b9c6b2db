// The services on Windows, through the A functions: texts are bytes of the
// process's code page (UTF-8 by the program's manifest). A folder handle
// holds the folder open without FILE_SHARE_DELETE, so it cannot be renamed
// or removed, nor its path given to another folder, while it is in use.
#include "platform/types.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/language.h"
#include "platform/services.h"
#include "platform/threads.h"
#include "platform/windows_command_line.h"

namespace platform {
namespace {

// Undoes the cast made where a file or pipe end is handed out: a FileHandle is the HANDLE's own
// value, with nothing allocated behind it.
HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Opens an existing file for reading. Only a file on disk counts: a name
// that reaches a device (CON.cod on older systems) is refused.
// Other readers (a virus scan, a preview, a second run) are let in; writers
// are not.
HANDLE OpenDiskFile(const CString& path) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        // The same value as a failed open, so callers need only one test.
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// The root of a path: "X:\" or "\\server\share\"; 0 when it has none.
size_t RootLength(const std::string& path) {
    // "C:\apps" gives 3, but "C:apps" gives 0: without the separator it is relative to the drive's
    // current directory.
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    // In "\\srv\pub\x" the server name ends at 5 and the share at 9, so the root is 10 long.
    // "\\srv\pub" has nothing after the share and is a root as a whole.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos) return path.size();
        size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return 0;
}

// What a FolderHandle points to. The handle only holds the folder in place; the work goes through
// the path, since the A functions used here take names. The path is kept as it was given, so a
// relative one is resolved against the current directory at each use.
struct Folder {
    HANDLE handle;
    CString path;
};

// The handle must come from OpenFolderAt and not be closed yet: it is dereferenced without a test
// for kNoFolder.
Folder& AsFolder(FolderHandle folder) { return *reinterpret_cast<Folder*>(folder); }

CString InFolder(FolderHandle folder, const CString& name) { return JoinPath(AsFolder(folder).path, name); }

// The folder, held open. With `followLinks` false, a reparse point (a
// junction or a link) in its place is refused rather than followed.
FolderHandle OpenFolderAt(const CString& path, bool followLinks) {
    // CreateFileA opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so that its attributes show below instead
    // of its target's.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Listing counts as read access, which makes the share mode take effect; a handle for
    // attributes alone would not hold the folder. Others may still list it and make files in it.
    HANDLE handle = CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return kNoFolder;
    // Wine shows a host's symbolic link as a reparse point by its path only.
    BY_HANDLE_FILE_INFORMATION info;
    DWORD byPath = followLinks ? 0 : GetFileAttributesA(path);
    // The first attributes come from the handle, so they are those of the very object opened. When
    // links are followed, byPath is 0 and passes both of its tests; otherwise a failed lookup
    // refuses the folder too.
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || byPath == INVALID_FILE_ATTRIBUTES ||
        (byPath & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        return kNoFolder;
    }
    // From here the Folder owns the handle, and CloseFolder must release both.
    return reinterpret_cast<FolderHandle>(new Folder{handle, path});
}

// Removes what the folder holds, depth first; a reparse point goes as a
// link, its target untouched.
void RemoveContents(const CString& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(JoinPath(folder, "*"), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string_view name(entry.cFileName);
        // These two name the folder itself and its parent; going into them would recurse without
        // end or delete outside the folder. The `continue` still runs FindNextFileA in the loop's
        // condition.
        if (name == "." || name == "..") continue;
        CString path = JoinPath(folder, CString(name));
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // Results are not looked at here or below: what cannot be deleted stays, its parent
            // folders with it, and the rest still goes.
            DeleteFileA(path);
            continue;
        }
        // The contents go first because RemoveDirectoryA takes only an empty folder. For a link it
        // removes the link alone.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveContents(path);
        RemoveDirectoryA(path);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// The first call measures and the second fills. Lengths differ between the encodings: a character
// of four UTF-8 bytes becomes two wide units.
std::wstring Wide(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The reverse of Wide, measured and filled the same way. With CP_UTF8 the last two arguments must
// be null, or the call fails.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// The full path of the running program, empty when the system gives none.
std::wstring OwnModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // proves it whole. The buffer grows from 260 to 520, 1040 and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A pipe whose one end a child inherits: `childEnd` inheritable, `ownEnd` not.
bool MakeChildPipe(bool childReads, HANDLE& childEnd, HANDLE& ownEnd) {
    // The attributes apply to both ends, so the own end has its inheritance taken away afterwards.
    // A child that inherited the writing end of its own input would never see that input end.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
    childEnd = childReads ? readEnd : writeEnd;
    ownEnd = childReads ? writeEnd : readEnd;
    // On failure both ends are closed here, though the parameters still hold their values: the
    // caller must not close or use them.
    if (!SetHandleInformation(ownEnd, HANDLE_FLAG_INHERIT, 0)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    return true;
}

// Has no data members: what must last between calls lives behind the handles given out or in
// function statics.
class Win32Services final : public Services {
public:
    FolderHandle OpenFolder(const CString& path) override { return OpenFolderAt(path, true); }

    // Unlike OpenFolder, this refuses links, so that a junction cannot lead out of the parent's
    // tree.
    FolderHandle OpenSubfolder(FolderHandle parent, const CString& name) override {
        return OpenFolderAt(InFolder(parent, name), false);
    }

    // Ends the hold on the folder and frees the Folder; each copy of this handle is dangling
    // afterwards.
    void CloseFolder(FolderHandle folder) override {
        CloseHandle(AsFolder(folder).handle);
        delete &AsFolder(folder);
    }

    // False also when the name is already there.
    bool MakeSubfolder(FolderHandle parent, const CString& name) override {
        return CreateDirectoryA(InFolder(parent, name), nullptr) != FALSE;
    }

    bool ListFolder(FolderHandle folder, std::vector<FolderEntry>& entries) override {
        entries.clear();
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(InFolder(folder, "*"), &entry);
        // The root of a drive has no "." entry, so an empty one finds nothing at all. That is an
        // empty list, not a failure.
        if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
        do {
            std::string_view name(entry.cFileName);
            if (name == "." || name == "..") continue;
            // The flag follows the directory attribute alone: a junction is listed as a folder,
            // though OpenSubfolder refuses it. The order is the file system's own.
            entries.push_back({CString(name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        } while (FindNextFileA(search, &entry));
        FindClose(search);
        return true;
    }

    bool FileSize(FolderHandle folder, const CString& name, uint64_t& size) override {
        HANDLE file = OpenDiskFile(InFolder(folder, name));
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER length;
        bool ok = GetFileSizeEx(file, &length) != FALSE;
        CloseHandle(file);
        // `size` is left as it was on failure.
        if (ok) size = static_cast<uint64_t>(length.QuadPart);
        return ok;
    }

    // Gives up to `count` bytes from the start. A shorter file is no failure: asked for 3 MiB of a
    // 2.5 MiB file, the loop reads 1, 1 and 0.5 MiB, then gets 0 and trims `bytes` to 2.5 MiB.
    // After a read error the result is false and `bytes` keeps what came before it.
    bool ReadFileStart(FolderHandle folder, const CString& name, size_t count, std::string& bytes) override {
        HANDLE file = OpenDiskFile(InFolder(folder, name));
        if (file == INVALID_HANDLE_VALUE) return false;
        bytes.assign(count, '\0');
        size_t have = 0;
        bool ok = true;
        while (have < count) {
            DWORD got = 0;
            // Pieces of at most 1 MiB keep the count within a DWORD, however large `count` is.
            DWORD want = static_cast<DWORD>(std::min<size_t>(count - have, 1u << 20));
            if (!ReadFile(file, bytes.data() + have, want, &got, nullptr)) ok = false;
            if (!ok || got == 0) break;
            have += got;
        }
        CloseHandle(file);
        bytes.resize(have);
        return ok;
    }

    // One buffer serves every read, so a view passed to `chunk` holds only until that call
    // returns. False means a failed open or read, or that `chunk` asked to stop. An empty file
    // gives true without a call.
    bool ReadFileChunks(FolderHandle folder, const CString& name,
                        const std::function<bool(std::string_view)>& chunk) override {
        HANDLE file = OpenDiskFile(InFolder(folder, name));
        if (file == INVALID_HANDLE_VALUE) return false;
        std::string buffer(1 << 16, '\0');
        bool ok = true;
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) ok = false;
            if (!ok || got == 0) break;
            if (!chunk(std::string_view(buffer.data(), got))) {
                ok = false;
                break;
            }
        }
        CloseHandle(file);
        return ok;
    }

    FileHandle CreateTempFile(FolderHandle folder, CString& name) override {
        // One for each thread: the threads of a batch make temporary files at once.
        static thread_local std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            CString candidate;
            candidate.Format(".moltravik-%016llx.tmp", static_cast<unsigned long long>(random()));
            // CREATE_NEW tests and creates in one step, so two threads or processes cannot get the
            // same file. The share mode of 0 keeps others out, and the file must be closed before
            // it can be renamed.
            HANDLE file = CreateFileA(InFolder(folder, candidate), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                name = candidate;
                return reinterpret_cast<FileHandle>(file);
            }
            // Only a name already taken is worth another number; any other error would come again.
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        return kNoFile;
    }

    bool WriteToFile(FileHandle file, const std::string& bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            // A write of 0 bytes counts as failure, since the loop would otherwise never end. Part
            // of the bytes may be in the file when this returns false.
            if (!WriteFile(AsHandle(file), bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
            done += wrote;
        }
        return true;
    }

    // Serves pipe ends as well: closing a child's input here is what lets the child see the end of
    // it.
    bool CloseFile(FileHandle file) override { return CloseHandle(AsHandle(file)) != FALSE; }

    // Both names lie in one folder, so the move is a rename within a volume, with no copying. An
    // existing file `to` is replaced.
    bool RenameOver(FolderHandle folder, const CString& from, const CString& to) override {
        return MoveFileExA(InFolder(folder, from), InFolder(folder, to), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }

    bool RenameNew(FolderHandle folder, const CString& from, const CString& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` is there.
        return MoveFileExA(InFolder(folder, from), InFolder(folder, to), 0) != FALSE;
    }

    // The result is dropped: a file that is missing or in use brings no report.
    void RemoveFile(FolderHandle folder, const CString& name) override { DeleteFileA(InFolder(folder, name)); }

    FolderHandle MakeTemporaryFolder(CString& path) override {
        // One for each thread: the threads of a batch make temporary files at once.
        static thread_local std::mt19937_64 random{std::random_device{}()};
        std::string base(MAX_PATH + 1, '\0');
        DWORD length = GetTempPathA(static_cast<DWORD>(base.size()), base.data());
        // A length above the buffer's size is the size needed, not a path written.
        if (length == 0 || length > base.size()) return kNoFolder;
        base.resize(length);
        for (int attempt = 0; attempt < 100; ++attempt) {
            CString candidate;
            // No separator is added, because GetTempPathA ends its answer with a backslash.
            candidate.Format("%smoltravik-%016llx", base.c_str(), static_cast<unsigned long long>(random()));
            if (CreateDirectoryA(candidate, nullptr)) {
                path = candidate;
                return OpenFolderAt(candidate, false);
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        return kNoFolder;
    }

    // The folder's handle must be closed first; while it is open, the folder itself cannot be
    // removed.
    void RemoveTemporaryFolder(const CString& path) override {
        RemoveContents(path);
        RemoveDirectoryA(path);
    }

    // Makes the path full and drops separators at its end, but not those of the root: "C:\apps\"
    // becomes "C:\apps", while "C:\" stays, since "C:" would mean the drive's current directory. A
    // path the system cannot resolve comes back unchanged.
    CString AbsolutePath(const CString& path) override {
        std::string absolute(MAX_PATH, '\0');
        for (;;) {
            DWORD length = GetFullPathNameA(path, static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
            if (length == 0) return path;
            // On success the length leaves out the closing null; when the buffer is too small it
            // counts it. A path of 300 characters first gives 301, then 300 in a buffer of 301.
            if (length < absolute.size()) {
                absolute.resize(length);
                break;
            }
            absolute.resize(length);
        }
        // "apps\" names the folder apps, as the browser would give it.
        size_t root = RootLength(absolute);
        while (absolute.size() > root && IsSeparator(absolute.back())) absolute.pop_back();
        return CString(std::move(absolute));
    }

    bool CurrentDirectory(CString& path) override {
        std::string buffer(MAX_PATH, '\0');
        for (;;) {
            // Lengths work as in AbsolutePath. It loops because another thread may change to a
            // longer directory between two calls.
            DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
            if (length == 0) return false;
            if (length < buffer.size()) {
                buffer.resize(length);
                path = CString(std::move(buffer));
                return true;
            }
            buffer.resize(length);
        }
    }

    // The current directory belongs to the whole process, so this shifts what relative paths mean
    // on every thread.
    bool ChangeDirectory(const CString& path) override { return SetCurrentDirectoryA(path) != FALSE; }

    bool ChangeDirectory(FolderHandle folder) override { return SetCurrentDirectoryA(AsFolder(folder).path) != FALSE; }

    LibraryHandle OpenLibrary(const char* fileName) override {
        // The program's folder, then System32: never the current directory
        // or PATH, where anyone may have left a library of the same name.
        return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }

    // Names the places in the order OpenLibrary searches them; a change to its flags needs one
    // here. The last entry is wording, not a path that can be opened.
    std::vector<std::string> LibraryPlaces(const char* fileName) override {
        std::vector<std::string> places;
        const std::string program = Utf8(OwnModulePath());
        size_t slash = program.find_last_of("\\/");
        // Cut after the slash: from "C:\apps\a.exe", with the slash at 7, the first 8 characters
        // stay.
        if (slash != std::string::npos) places.push_back(program.substr(0, slash + 1) + fileName);
        places.push_back(std::string(fileName) + " in the system folder (System32)");
        return places;
    }

    // Null when the library exports no such name. The pointer is good only until CloseLibrary.
    void* LibrarySymbol(LibraryHandle library, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    }

    void CloseLibrary(LibraryHandle library) override { FreeLibrary(static_cast<HMODULE>(library)); }

    // Starts this same program with pipes for its input and output. On success the caller owns all
    // three handles in `child`: WaitForChild closes the process, CloseFile each pipe end. On
    // failure `child` is untouched and nothing stays open.
    bool StartOwnProgram(const std::vector<std::string>& arguments, ChildProcess& child) override {
        std::wstring program = OwnModulePath();
        if (program.empty()) return false;
        // Held in a string of its own because CreateProcessW may write into the command line it is
        // given.
        std::wstring commandLine = Wide(WindowsCommandLine(Utf8(program), arguments));
        // A child inherits every inheritable handle there is when it starts:
        // one start at a time, so that none holds another's pipe open.
        static ProcessMutex startLock;
        // Held until the return, and so beyond the closing of the child's ends below.
        ScopedLock locked(startLock);
        HANDLE childInput = nullptr;
        HANDLE ownInput = nullptr;
        HANDLE childOutput = nullptr;
        HANDLE ownOutput = nullptr;
        if (!MakeChildPipe(true, childInput, ownInput)) return false;
        if (!MakeChildPipe(false, childOutput, ownOutput)) {
            CloseHandle(childInput);
            CloseHandle(ownInput);
            return false;
        }
        HANDLE process = GetCurrentProcess();
        HANDLE childError = nullptr;
        HANDLE ownError = GetStdHandle(STD_ERROR_HANDLE);
        // The child shares this process's error output through an inheritable copy, as the
        // original may not be inheritable. Without an error output, childError stays null.
        if (ownError && ownError != INVALID_HANDLE_VALUE)
            DuplicateHandle(process, ownError, process, &childError, 0, TRUE, DUPLICATE_SAME_ACCESS);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = childError;
        PROCESS_INFORMATION started{};
        // A new process group has Ctrl-C turned off from its start.
        BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started);
        // Closed whether or not the start worked. If this process kept the writing end of the
        // child's output, ReadFromPipe would wait forever after the child has ended.
        CloseHandle(childInput);
        CloseHandle(childOutput);
        if (childError) CloseHandle(childError);
        if (!ok) {
            CloseHandle(ownInput);
            CloseHandle(ownOutput);
            return false;
        }
        // Only the handle goes, the thread runs on; WaitForChild needs just the process.
        CloseHandle(started.hThread);
        child = {reinterpret_cast<ProcessHandle>(started.hProcess), reinterpret_cast<FileHandle>(ownInput),
                 reinterpret_cast<FileHandle>(ownOutput)};
        return true;
    }

    // Waits for data and gives what one read brings, at most 64 KiB. Once the child's end is
    // closed and the pipe drained, ReadFile fails, so the end and an error both give false with
    // `bytes` empty.
    bool ReadFromPipe(FileHandle pipe, std::string& bytes) override {
        bytes.resize(1 << 16);
        DWORD got = 0;
        bool ok = ReadFile(AsHandle(pipe), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) != FALSE;
        bytes.resize(ok ? got : 0);
        return ok && got > 0;
    }

    // Call once for each child, as it closes the handle. Read the child's output to its end first:
    // a child blocked on a full pipe never exits.
    int WaitForChild(ProcessHandle process) override {
        HANDLE handle = reinterpret_cast<HANDLE>(process);
        WaitForSingleObject(handle, INFINITE);
        DWORD code = 0;
        bool known = GetExitCodeProcess(handle, &code) != FALSE;
        CloseHandle(handle);
        // -1 stands for an unknown code, but a child's own 0xFFFFFFFF comes out the same.
        return known ? static_cast<int>(code) : -1;
    }
};

}  // namespace

// Made at the first call, which C++ keeps to one thread, and shared by all callers until the
// process ends.
Services& SystemServices() {
    static Win32Services services;
    return services;
}

// Goes by the language of the user's Windows interface, not by the regional formats.
Language SystemLanguage() { return LanguageOfWindowsLanguageId(GetUserDefaultUILanguage()); }

}  // namespace platform
