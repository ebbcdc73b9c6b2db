// The services on Windows, through the A functions: texts are bytes of the
// process's code page (UTF-8 by the program's manifest). Folder listings
// come back in the order the file system gives them.
#include "platform/types.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace platform {
namespace {

// FindFirstFileA takes MAX_PATH bytes with the NUL: a folder of up to 253
// bytes leaves room for this tail.
constexpr std::string_view kCodPatternTail = "\\*.cod";

char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

bool EndsWithCod(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && UpperAscii(tail[1]) == 'C' && UpperAscii(tail[2]) == 'O' && UpperAscii(tail[3]) == 'D';
}

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Opens an existing file for reading. Only a file on disk counts: a name
// that reaches a device (CON.cod on older systems) is refused.
HANDLE OpenDiskFile(const CString& path, DWORD share) {
    HANDLE file = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// The root of a path: "X:\" or "\\server\share\"; 0 when it has none.
size_t RootLength(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos) return path.size();
        size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return 0;
}

class Win32Services final : public Services {
public:
    bool FindCodFiles(const CString& folder, std::vector<FoundFile>& found) override {
        found.clear();
        char pattern[MAX_PATH];
        const std::string& bytes = folder.bytes();
        if (bytes.size() + kCodPatternTail.size() + 1 > sizeof pattern) return false;
        std::memcpy(pattern, bytes.data(), bytes.size());
        std::memcpy(pattern + bytes.size(), kCodPatternTail.data(), kCodPatternTail.size());
        pattern[bytes.size() + kCodPatternTail.size()] = '\0';

        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(pattern, &entry);
        if (search == INVALID_HANDLE_VALUE) return false;
        do {
            // The pattern also matches by 8.3 alias: "Game.code" is GAME~1.COD.
            if (!EndsWithCod(entry.cFileName)) continue;
            found.push_back({CString(entry.cFileName), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        } while (FindNextFileA(search, &entry));
        FindClose(search);
        return !found.empty();
    }

    bool FileSize(const CString& path, uint32_t& size) override {
        HANDLE file = OpenDiskFile(path, 0);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD high = 0;
        DWORD low = GetFileSize(file, &high);
        bool ok = low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
        CloseHandle(file);
        if (ok) size = low;
        return ok;
    }

    bool ReadFileStart(const CString& path, size_t count, std::string& bytes) override {
        HANDLE file = OpenDiskFile(path, FILE_SHARE_READ);
        if (file == INVALID_HANDLE_VALUE) return false;
        bytes.assign(count, '\0');
        size_t have = 0;
        bool ok = true;
        while (have < count) {
            DWORD got = 0;
            DWORD want = static_cast<DWORD>(std::min<size_t>(count - have, 1u << 20));
            if (!ReadFile(file, bytes.data() + have, want, &got, nullptr)) ok = false;
            if (!ok || got == 0) break;
            have += got;
        }
        CloseHandle(file);
        bytes.resize(have);
        return ok;
    }

    FileHandle CreateTempFileIn(const CString& folder, CString& path) override {
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            CString candidate;
            candidate.Format("%s\\.moltravik-%016llx.tmp", static_cast<const char*>(folder),
                             static_cast<unsigned long long>(random()));
            HANDLE file =
                CreateFileA(candidate, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                path = candidate;
                return reinterpret_cast<FileHandle>(file);
            }
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        return kNoFile;
    }

    bool WriteToFile(FileHandle file, const std::string& bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            if (!WriteFile(AsHandle(file), bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
            done += wrote;
        }
        return true;
    }

    bool CloseFile(FileHandle file) override { return CloseHandle(AsHandle(file)) != FALSE; }

    bool RenameOver(const CString& from, const CString& to) override {
        return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
    }

    void RemoveFile(const CString& path) override { DeleteFileA(path); }

    CString AbsolutePath(const CString& path) override {
        std::string absolute(MAX_PATH, '\0');
        for (;;) {
            DWORD length = GetFullPathNameA(path, static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
            if (length == 0) return path;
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

    bool MakeDirectory(const CString& path) override { return CreateDirectoryA(path, nullptr) != FALSE; }

    bool IsRealDirectory(const CString& path) override {
        DWORD attributes = GetFileAttributesA(path);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
               !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    }

    bool CurrentDirectory(CString& path) override {
        std::string buffer(MAX_PATH, '\0');
        for (;;) {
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

    bool ChangeDirectory(const CString& path) override { return SetCurrentDirectoryA(path) != FALSE; }

    LibraryHandle OpenLibrary(const char* fileName) override {
        // The program's folder, then System32: never the current directory
        // or PATH, where anyone may have left a library of the same name.
        return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }

    void* LibrarySymbol(LibraryHandle library, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    }

    void CloseLibrary(LibraryHandle library) override { FreeLibrary(static_cast<HMODULE>(library)); }
};

}  // namespace

Services& SystemServices() {
    static Win32Services services;
    return services;
}

}  // namespace platform
