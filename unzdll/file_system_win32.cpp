#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "unzdll/file_system.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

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
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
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

class WindowsOutputFile final : public OutputFile {
public:
    WindowsOutputFile(UniqueHandle file, std::wstring tempPath, std::wstring finalPath, std::string shown)
        : file_(std::move(file)), tempPath_(std::move(tempPath)), finalPath_(std::move(finalPath)), shown_(std::move(shown)) {}

    ~WindowsOutputFile() override {
        if (committed_) return;
        file_ = UniqueHandle();
        DeleteFileW(tempPath_.c_str());
    }

    std::optional<Fault> Write(ByteView chunk) override {
        while (!chunk.empty()) {
            DWORD written = 0;
            const auto size = static_cast<DWORD>(std::min<std::size_t>(chunk.size(), 1u << 30));
            if (!WriteFile(file_.Get(), chunk.data(), size, &written, nullptr)) {
                return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + LastErrorText()};
            }
            chunk = chunk.subspan(written);
        }
        return std::nullopt;
    }

    std::optional<Fault> Commit() override {
        if (!CloseHandle(file_.Release())) return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + LastErrorText()};
        if (!MoveFileExW(tempPath_.c_str(), finalPath_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return Fault{UNZ_ERR_WRITE, "cannot put " + shown_ + " in place: " + LastErrorText()};
        }
        committed_ = true;
        return std::nullopt;
    }

private:
    UniqueHandle file_;
    std::wstring tempPath_;
    std::wstring finalPath_;
    std::string shown_;
    bool committed_ = false;
};

class WindowsTargetFolder final : public TargetFolder {
public:
    explicit WindowsTargetFolder(std::wstring root) : root_(std::move(root)) {}

    std::optional<Fault> MakeFolders(MemberPath path) override {
        std::variant<std::wstring, Fault> folder = OpenFolders(path, path.size());
        if (Fault* fault = std::get_if<Fault>(&folder)) return std::move(*fault);
        return std::nullopt;
    }

    std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) override {
        std::variant<std::wstring, Fault> folderOrFault = OpenFolders(path, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&folderOrFault)) return std::move(*fault);
        const std::wstring& folder = std::get<std::wstring>(folderOrFault);
        const std::optional<std::wstring> fileName = Widen(path.back());
        if (!fileName) return NotUtf8();

        static std::atomic<unsigned> counter{0};
        for (;;) {
            std::wstring tempPath = folder + L".unzdll-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(counter++) + L".tmp";
            UniqueHandle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file.Get() != nullptr) {
                return std::make_unique<WindowsOutputFile>(std::move(file), std::move(tempPath), folder + *fileName,
                                                           QuotedPath(path));
            }
            if (GetLastError() != ERROR_FILE_EXISTS) {
                return Fault{UNZ_ERR_WRITE, "cannot create " + QuotedPath(path) + ": " + LastErrorText()};
            }
        }
    }

private:
    // The path, ending in a backslash, of the folder the first count
    // components of path name, made as needed; never through a reparse
    // point, so neither a link nor a junction.
    std::variant<std::wstring, Fault> OpenFolders(MemberPath path, std::size_t count) {
        std::wstring folder = root_;
        for (std::size_t i = 0; i < count; ++i) {
            const std::optional<std::wstring> component = Widen(path[i]);
            if (!component) return NotUtf8();
            folder += *component;
            DWORD attributes = GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                    return Fault{UNZ_ERR_WRITE, "cannot make the folder " + QuotedPath(path.first(i + 1)) + ": " + LastErrorText()};
                }
                attributes = GetFileAttributesW(folder.c_str());
            }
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

    std::wstring root_;
};

}  // namespace

std::variant<std::unique_ptr<MappedArchive>, Fault> MappedArchive::Open(const char* path) {
    const std::string shown = QuotedName(path);
    const std::optional<std::wstring> widePath = Widen(path);
    if (!widePath) return Fault{UNZ_ERR_REQUEST, "The archive path " + shown + " is not valid UTF-8."};
    const UniqueHandle file(CreateFileW(widePath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (file.Get() == nullptr || !GetFileSizeEx(file.Get(), &size)) {
        return Fault{UNZ_ERR_REQUEST, "Cannot open the archive " + shown + ": " + LastErrorText() + "."};
    }
    if (size.QuadPart == 0) return std::unique_ptr<MappedArchive>(new MappedArchive(ByteView()));
    if (static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX) {
        return Fault{UNZ_ERR_REQUEST, "The archive " + shown + " is too large for this process's address space."};
    }
    const UniqueHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    const void* view = mapping.Get() != nullptr ? MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (view == nullptr) return Fault{UNZ_ERR_REQUEST, "Cannot map the archive " + shown + ": " + LastErrorText() + "."};
    return std::unique_ptr<MappedArchive>(new MappedArchive(
        ByteView(static_cast<const std::uint8_t*>(view), static_cast<std::size_t>(size.QuadPart))));
}

MappedArchive::~MappedArchive() {
    if (!bytes_.empty()) UnmapViewOfFile(bytes_.data());
}

std::variant<std::unique_ptr<TargetFolder>, Fault> TargetFolder::OpenCurrent() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring root(length, L'\0');
    if (length == 0 || GetCurrentDirectoryW(length, root.data()) + 1 != length) {
        return Fault{UNZ_ERR_WRITE, "Cannot find the current directory: " + LastErrorText() + "."};
    }
    root.resize(length - 1);
    if (root.back() != L'\\') root += L'\\';
    return std::make_unique<WindowsTargetFolder>(std::move(root));
}

}  // namespace unzdll
