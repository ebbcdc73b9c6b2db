/*
 * Reads the archive and writes extracted files and folders through the wide Win32 API, turning
 * failures into a Fault with Windows' own error text. A target folder, fixed from the current
 * directory, walks a member's path one component at a time and starts an output file under a
 * temporary name. Content goes through Write; Commit then closes the file, makes folders still
 * absent and renames it into place, while an output destroyed before that deletes its temporary
 * file. Folder strings passed between these functions end in a backslash, so a name can be
 * appended directly.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "unzdll/file_system.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

// The system allocates the message, so the call takes the address of text, and LocalFree, which
// accepts null, releases it. Without an English message the bare number stands in. Trailing line
// ends and periods go because callers put the text into their own sentences: "Access is
// denied.\r\n" becomes "Access is denied".
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 ? std::string(text, length) : "Windows error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

std::string LastErrorText() { return ErrorText(GetLastError()); }

// Names are UTF-8, the process's code page; the wide API takes them exactly.
std::optional<std::wstring> Widen(std::string_view utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty input is answered here.
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // The first call only measures. With MB_ERR_INVALID_CHARS it fails on malformed UTF-8 instead
    // of substituting characters, which could turn different names into one. As the byte count is
    // given, no terminator is counted: the two bytes of "é" give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

class UniqueHandle {
public:
    // CreateFileW reports failure as INVALID_HANDLE_VALUE; storing that as null leaves one value
    // to test for. No Windows call is made here, so GetLastError still tells why the open failed.
    explicit UniqueHandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The old handle moves into other and is closed when that dies; for a temporary, that is
        // the end of the statement.
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~UniqueHandle() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }

    HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, nullptr); }

private:
    HANDLE handle_;
};

Fault NotUtf8() { return Fault{UNZ_ERR_NAME, "its name is not valid UTF-8"}; }

// The folder, ending in a backslash, that components [from, count) of path
// lead to below start, made as needed; never through a reparse point, so
// neither a link nor a junction.
std::variant<std::wstring, Fault> OpenFolders(std::wstring folder, MemberPath path, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < count; ++i) {
        const std::optional<std::wstring> component = Widen(path[i]);
        if (!component) return NotUtf8();
        folder += *component;
        DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // Another process or thread may make the folder after the first look; that is
            // accepted, but the attributes are read again because what now stands there may be a
            // file or a link.
            if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                return Fault{UNZ_ERR_WRITE, "cannot make the folder " + QuotedPath(path.first(i + 1)) + ": " + LastErrorText()};
            }
            attributes = GetFileAttributesW(folder.c_str());
        }
        // INVALID_FILE_ATTRIBUTES has all bits set, so it is excluded before a flag is tested.
        // This check precedes the next one because a junction also carries the directory flag and
        // would pass it.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return Fault{UNZ_ERR_LINK, "the folder " + QuotedPath(path.first(i + 1)) +
                                           " on its way is a link or junction, which is not followed"};
        }
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return Fault{UNZ_ERR_WRITE, "cannot open the folder " + QuotedPath(path.first(i + 1)) + ": it is not a folder"};
        }
        folder += L'\\';
    }
    return folder;
}

// The deepest of the first count components of path that is a folder, not a
// reparse point, below start, found without making any, and how many
// components lead to it.
std::pair<std::wstring, std::size_t> ExistingFolders(std::wstring folder, MemberPath path, std::size_t count) {
    // Unlike OpenFolders, this reports no fault: it stops at the first component it cannot use and
    // leaves Commit to make or refuse the rest. For a/b/c.txt with count 2 and just a present, it
    // returns the path of a and 1.
    std::size_t found = 0;
    for (; found < count; ++found) {
        const std::optional<std::wstring> component = Widen(path[found]);
        if (!component) break;
        const std::wstring next = folder + *component;
        const DWORD attributes = GetFileAttributesW(next.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            break;
        }
        folder = next + L'\\';
    }
    return {std::move(folder), found};
}

// The file lies in folder, which the first `placed` components of its path
// lead to, until Commit makes the others and renames it into the last.
class WindowsOutputFile final : public OutputFile {
public:
    WindowsOutputFile(UniqueHandle file, std::wstring folder, std::size_t placed, std::wstring tempPath,
                      std::wstring fileName, MemberPath path)
        : file_(std::move(file)),
          folder_(std::move(folder)),
          placed_(placed),
          tempPath_(std::move(tempPath)),
          fileName_(std::move(fileName)),
          path_(path.begin(), path.end()),
          shown_(QuotedPath(path)) {}

    ~WindowsOutputFile() override {
        if (committed_) return;
        // The file was opened without sharing, so it cannot be deleted until this handle is
        // closed.
        file_ = UniqueHandle();
        DeleteFileW(tempPath_.c_str());
    }

    std::optional<Fault> Write(ByteView chunk) override {
        while (!chunk.empty()) {
            DWORD written = 0;
            // WriteFile counts in 32 bits, so one call gets at most 1 GiB; a chunk of 2.5 GiB
            // takes at least three rounds.
            const auto size = static_cast<DWORD>(std::min<std::size_t>(chunk.size(), 1u << 30));
            if (!WriteFile(file_.Get(), chunk.data(), size, &written, nullptr)) {
                return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + LastErrorText()};
            }
            chunk = chunk.subspan(written);
        }
        return std::nullopt;
    }

    std::optional<Fault> Finish() override {
        // Release clears file_ before the close, so a second Finish, such as the one in Commit,
        // does nothing and the destructor cannot close the handle twice.
        if (file_.Get() != nullptr && !CloseHandle(file_.Release())) {
            return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + LastErrorText()};
        }
        return std::nullopt;
    }

    std::optional<Fault> Commit() override {
        // The rename needs the handle closed, as it shares nothing. A fault from here on leaves
        // committed_ false, so the destructor removes the temporary file.
        if (std::optional<Fault> fault = Finish()) return fault;
        const std::vector<std::string_view> path(path_.begin(), path_.end());
        // Starts after the components already resolved: following StartFile no folder is left to
        // make, following StartFileAhead the missing ones are made now.
        std::variant<std::wstring, Fault> targetOrFault = OpenFolders(folder_, path, placed_, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&targetOrFault)) return std::move(*fault);
        const std::wstring finalPath = std::get<std::wstring>(targetOrFault) + fileName_;
        if (!MoveFileExW(tempPath_.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return Fault{UNZ_ERR_WRITE, "cannot put " + shown_ + " in place: " + LastErrorText()};
        }
        committed_ = true;
        return std::nullopt;
    }

private:
    UniqueHandle file_;
    std::wstring folder_;
    std::size_t placed_;
    std::wstring tempPath_;
    std::wstring fileName_;
    std::vector<std::string> path_;
    std::string shown_;
    bool committed_ = false;
};

// Creates a new temporary file in folder, which the first `placed`
// components of path lead to.
std::variant<std::unique_ptr<OutputFile>, Fault> StartIn(std::wstring folder, std::size_t placed, MemberPath path) {
    std::optional<std::wstring> fileName = Widen(path.back());
    if (!fileName) return NotUtf8();
    static std::atomic<unsigned> counter{0};
    for (;;) {
        // Process id and counter keep running processes and threads apart, as in
        // .unzdll-4312-0.tmp. CREATE_NEW refuses a name that exists, perhaps left by an earlier
        // process with the same id, and the loop then tries the next number.
        std::wstring tempPath = folder + L".unzdll-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(counter++) + L".tmp";
        UniqueHandle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (file.Get() != nullptr) {
            return std::make_unique<WindowsOutputFile>(std::move(file), std::move(folder), placed, std::move(tempPath),
                                                       std::move(*fileName), path);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return Fault{UNZ_ERR_WRITE, "cannot create " + QuotedPath(path) + ": " + LastErrorText()};
        }
    }
}

class WindowsArchiveFile final : public ArchiveReader {
public:
    WindowsArchiveFile(UniqueHandle file, std::uint64_t size) : ArchiveReader(size), file_(std::move(file)) {}

    std::optional<Fault> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        while (!out.empty()) {
            // The offset travels in the OVERLAPPED record, all 64 bits of it.
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const auto size = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
            DWORD got = 0;
            if (!ReadFile(file_.Get(), out.data(), size, &got, &at)) {
                const DWORD error = GetLastError();
                // A read that starts at or past the end can fail with ERROR_HANDLE_EOF or succeed
                // with a count of zero; both are reported as a shrunken archive.
                return error == ERROR_HANDLE_EOF ? ArchiveShrank() : ArchiveUnreadable(ErrorText(error));
            }
            if (got == 0) return ArchiveShrank();
            out = out.subspan(got);
            offset += got;
        }
        return std::nullopt;
    }

private:
    UniqueHandle file_;
};

class WindowsTargetFolder final : public TargetFolder {
public:
    explicit WindowsTargetFolder(std::wstring root) : root_(std::move(root)) {}

    std::variant<std::uint64_t, Fault> FreeBytes() override {
        // Takes the bytes available to the calling user, which a disk quota can hold below the
        // volume's total free space.
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(root_.c_str(), &available, nullptr, nullptr)) {
            return Fault{UNZ_ERR_WRITE, "Cannot find the free space of the target folder: " + LastErrorText() + "."};
        }
        return std::uint64_t{available.QuadPart};
    }

    std::optional<Fault> MakeFolders(MemberPath path) override {
        std::variant<std::wstring, Fault> folder = OpenFolders(root_, path, 0, path.size());
        if (Fault* fault = std::get_if<Fault>(&folder)) return std::move(*fault);
        return std::nullopt;
    }

    // Folders are made first, the last component being the file name. The path must not be empty,
    // or size() - 1 would wrap around.
    std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) override {
        std::variant<std::wstring, Fault> folderOrFault = OpenFolders(root_, path, 0, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&folderOrFault)) return std::move(*fault);
        return StartIn(std::move(std::get<std::wstring>(folderOrFault)), path.size() - 1, path);
    }

    // Makes no folder yet: the temporary file waits in the deepest existing one, so a member that
    // is never committed leaves no new folders behind.
    std::variant<std::unique_ptr<OutputFile>, Fault> StartFileAhead(MemberPath path) override {
        auto [folder, placed] = ExistingFolders(root_, path, path.size() - 1);
        return StartIn(std::move(folder), placed, path);
    }

private:
    std::wstring root_;
};

}  // namespace

std::variant<std::unique_ptr<ArchiveReader>, Fault> OpenArchiveFile(const char* path) {
    const std::string shown = QuotedName(path);
    const std::optional<std::wstring> widePath = Widen(path);
    if (!widePath) return Fault{UNZ_ERR_REQUEST, "The archive path " + shown + " is not valid UTF-8."};
    // Other readers are let in; a writer, which could change the archive
    // under the reads, and a deletion are not.
    UniqueHandle file(CreateFileW(widePath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (file.Get() == nullptr || !GetFileSizeEx(file.Get(), &size)) {
        return Fault{UNZ_ERR_REQUEST, "Cannot open the archive " + shown + ": " + LastErrorText() + "."};
    }
    // CreateFileW can also open devices and pipes, which lack the fixed size and positions that
    // ReadAt builds on.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return Fault{UNZ_ERR_REQUEST, "The archive " + shown + " is not a regular file."};
    }
    return std::make_unique<WindowsArchiveFile>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
}

std::variant<std::unique_ptr<TargetFolder>, Fault> TargetFolder::OpenCurrent() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring root(length, L'\0');
    // The first call's length counts the terminator, the second's does not: for C:\work they are 8
    // and 7. A mismatch means a failure or a directory changed in between.
    if (length == 0 || GetCurrentDirectoryW(length, root.data()) + 1 != length) {
        return Fault{UNZ_ERR_WRITE, "Cannot find the current directory: " + LastErrorText() + "."};
    }
    root.resize(length - 1);
    if (root.back() != L'\\') root += L'\\';
    return std::make_unique<WindowsTargetFolder>(std::move(root));
}

}  // namespace unzdll
