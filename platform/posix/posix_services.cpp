// The services on POSIX systems. Folder listings come back in the order
// NTFS keeps its entries (names compared byte by byte with a-z mapped to
// A-Z, ties broken by the raw bytes), so that one folder gives one
// descriptor on every machine.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string_view>

#include "platform/services.h"

namespace platform {
namespace {

unsigned char UpperAscii(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch; }

bool NtfsOrder(const FoundFile& a, const FoundFile& b) {
    const std::string& x = a.name.bytes();
    const std::string& y = b.name.bytes();
    size_t common = std::min(x.size(), y.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char cx = UpperAscii(static_cast<unsigned char>(x[i]));
        unsigned char cy = UpperAscii(static_cast<unsigned char>(y[i]));
        if (cx != cy) return cx < cy;
    }
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

bool EndsWithCod(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && UpperAscii(static_cast<unsigned char>(tail[1])) == 'C' &&
           UpperAscii(static_cast<unsigned char>(tail[2])) == 'O' &&
           UpperAscii(static_cast<unsigned char>(tail[3])) == 'D';
}

// A link to a directory counts as a directory; a dangling link as a file.
bool IsDirectoryEntry(int folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info;
    return fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutableFolder() {
    std::string path(PATH_MAX, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return std::string();
    path.resize(static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Opens a regular file for reading; a FIFO or device never blocks the caller.
int OpenRegularFile(const CString& path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

class PosixServices final : public Services {
public:
    bool FindCodFiles(const CString& folder, std::vector<FoundFile>& found) override {
        found.clear();
        DIR* directory = opendir(folder);
        if (!directory) return false;
        int fd = dirfd(directory);
        while (const dirent* entry = readdir(directory)) {
            std::string_view name(entry->d_name);
            if (!EndsWithCod(name)) continue;
            found.push_back({CString(name), IsDirectoryEntry(fd, *entry)});
        }
        closedir(directory);
        std::sort(found.begin(), found.end(), NtfsOrder);
        return !found.empty();
    }

    bool FileSize(const CString& path, uint32_t& size) override {
        int fd = OpenRegularFile(path);
        if (fd < 0) return false;
        struct stat info;
        bool ok = fstat(fd, &info) == 0;
        close(fd);
        if (ok) size = static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
        return ok;
    }

    bool ReadFileStart(const CString& path, size_t count, std::string& bytes) override {
        int fd = OpenRegularFile(path);
        if (fd < 0) return false;
        bytes.assign(count, '\0');
        size_t have = 0;
        while (have < count) {
            ssize_t got = read(fd, bytes.data() + have, count - have);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        close(fd);
        bytes.resize(have);
        return true;
    }

    FileHandle CreateTempFileIn(const CString& folder, CString& path) override {
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            CString candidate;
            candidate.Format("%s/.moltravik-%016llx.tmp", static_cast<const char*>(folder),
                             static_cast<unsigned long long>(random()));
            int fd = open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                path = candidate;
                return fd;
            }
            if (errno != EEXIST) break;
        }
        return kNoFile;
    }

    bool WriteToFile(FileHandle file, const std::string& bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t wrote = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<size_t>(wrote);
        }
        return true;
    }

    bool CloseFile(FileHandle file) override { return close(static_cast<int>(file)) == 0; }

    bool RenameOver(const CString& from, const CString& to) override { return rename(from, to) == 0; }

    void RemoveFile(const CString& path) override { unlink(path); }

    bool MakeDirectory(const CString& path) override { return mkdir(path, 0777) == 0; }

    CString AbsolutePath(const CString& path) override {
        std::string joined = path.bytes();
        CString current;
        if (joined.empty() || joined[0] != '/') {
            if (!CurrentDirectory(current)) return path;
            joined = current.bytes() + "/" + joined;
        }
        std::string absolute;
        size_t at = 0;
        while (at < joined.size()) {
            size_t next = joined.find('/', at);
            if (next == std::string::npos) next = joined.size();
            std::string_view component(joined.data() + at, next - at);
            if (!component.empty() && component != ".") {
                absolute += '/';
                absolute += component;
            }
            at = next + 1;
        }
        return absolute.empty() ? CString("/") : CString(absolute);
    }

    bool IsRealDirectory(const CString& path) override {
        struct stat info;
        return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool CurrentDirectory(CString& path) override {
        std::string buffer(256, '\0');
        while (!getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE) return false;
            buffer.resize(buffer.size() * 2);
        }
        buffer.resize(buffer.find('\0'));
        path = CString(std::move(buffer));
        return true;
    }

    bool ChangeDirectory(const CString& path) override { return chdir(path) == 0; }

    LibraryHandle OpenLibrary(const char* fileName) override {
        std::string beside = ExecutableFolder();
        if (!beside.empty()) {
            std::string path = beside + "/" + fileName;
            if (access(path.c_str(), F_OK) == 0) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    }

    void* LibrarySymbol(LibraryHandle library, const char* name) override { return dlsym(library, name); }

    void CloseLibrary(LibraryHandle library) override { dlclose(library); }
};

}  // namespace

Services& SystemServices() {
    static PosixServices services;
    return services;
}

}  // namespace platform
