#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "unzdll/file_system.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~UniqueFd() {
        if (fd_ >= 0) close(fd_);
    }

    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A folder of the target tree, open; fd is the target folder itself when
// nothing is owned.
struct OpenFolder {
    UniqueFd owned;
    int fd;
};

class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(OpenFolder folder, UniqueFd file, std::string tempName, std::string finalName, std::string shown)
        : folder_(std::move(folder)),
          file_(std::move(file)),
          tempName_(std::move(tempName)),
          finalName_(std::move(finalName)),
          shown_(std::move(shown)) {}

    ~PosixOutputFile() override {
        if (committed_) return;
        file_ = UniqueFd();
        unlinkat(folder_.fd, tempName_.c_str(), 0);
    }

    std::optional<Fault> Write(ByteView chunk) override {
        while (!chunk.empty()) {
            const ssize_t written = write(file_.Get(), chunk.data(), std::min<std::size_t>(chunk.size(), 1u << 30));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + ErrorText(errno)};
            chunk = chunk.subspan(static_cast<std::size_t>(written));
        }
        return std::nullopt;
    }

    std::optional<Fault> Commit() override {
        if (close(file_.Release()) != 0) {
            return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + ErrorText(errno)};
        }
        if (renameat(folder_.fd, tempName_.c_str(), folder_.fd, finalName_.c_str()) != 0) {
            return Fault{UNZ_ERR_WRITE, "cannot put " + shown_ + " in place: " + ErrorText(errno)};
        }
        committed_ = true;
        return std::nullopt;
    }

private:
    OpenFolder folder_;
    UniqueFd file_;
    std::string tempName_;
    std::string finalName_;
    std::string shown_;
    bool committed_ = false;
};

class PosixTargetFolder final : public TargetFolder {
public:
    explicit PosixTargetFolder(UniqueFd root) : root_(std::move(root)) {}

    std::optional<Fault> MakeFolders(MemberPath path) override {
        std::variant<OpenFolder, Fault> folder = OpenFolders(path, path.size());
        if (Fault* fault = std::get_if<Fault>(&folder)) return std::move(*fault);
        return std::nullopt;
    }

    std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) override {
        std::variant<OpenFolder, Fault> folderOrFault = OpenFolders(path, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&folderOrFault)) return std::move(*fault);
        OpenFolder& folder = std::get<OpenFolder>(folderOrFault);

        static std::atomic<unsigned> counter{0};
        for (;;) {
            std::string tempName = ".unzdll-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
            UniqueFd file(openat(folder.fd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (file.Get() >= 0) {
                return std::make_unique<PosixOutputFile>(std::move(folder), std::move(file), std::move(tempName),
                                                         std::string(path.back()), QuotedPath(path));
            }
            if (errno != EEXIST) {
                return Fault{UNZ_ERR_WRITE, "cannot create " + QuotedPath(path) + ": " + ErrorText(errno)};
            }
        }
    }

private:
    // Opens the first count components of path as folders, making the
    // missing ones; never through a link.
    std::variant<OpenFolder, Fault> OpenFolders(MemberPath path, std::size_t count) {
        OpenFolder folder{UniqueFd(), root_.Get()};
        for (std::size_t i = 0; i < count; ++i) {
            const std::string component(path[i]);
            constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            int next = openat(folder.fd, component.c_str(), kFlags);
            if (next < 0 && errno == ENOENT) {
                if (mkdirat(folder.fd, component.c_str(), 0777) != 0 && errno != EEXIST) {
                    return Fault{UNZ_ERR_WRITE, "cannot make the folder " + QuotedPath(path.first(i + 1)) + ": " + ErrorText(errno)};
                }
                next = openat(folder.fd, component.c_str(), kFlags);
            }
            if (next < 0) {
                const int error = errno;
                struct stat status {};
                if (fstatat(folder.fd, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
                    return Fault{UNZ_ERR_LINK, "the folder " + QuotedPath(path.first(i + 1)) +
                                                   " on its way is a symbolic link, which is not followed"};
                }
                return Fault{UNZ_ERR_WRITE, "cannot open the folder " + QuotedPath(path.first(i + 1)) + ": " + ErrorText(error)};
            }
            folder = OpenFolder{UniqueFd(next), next};
        }
        return folder;
    }

    UniqueFd root_;
};

}  // namespace

std::variant<std::unique_ptr<MappedArchive>, Fault> MappedArchive::Open(const char* path) {
    const std::string shown = QuotedName(path);
    const UniqueFd file(open(path, O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        return Fault{UNZ_ERR_REQUEST, "Cannot open the archive " + shown + ": " + ErrorText(errno) + "."};
    }
    if (!S_ISREG(status.st_mode)) return Fault{UNZ_ERR_REQUEST, "The archive " + shown + " is not a regular file."};
    if (status.st_size == 0) return std::unique_ptr<MappedArchive>(new MappedArchive(ByteView()));
    if (static_cast<std::uint64_t>(status.st_size) > SIZE_MAX) {
        return Fault{UNZ_ERR_REQUEST, "The archive " + shown + " is too large for this process's address space."};
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (data == MAP_FAILED) {
        return Fault{UNZ_ERR_REQUEST, "Cannot map the archive " + shown + ": " + ErrorText(errno) + "."};
    }
    return std::unique_ptr<MappedArchive>(new MappedArchive(ByteView(static_cast<const std::uint8_t*>(data), size)));
}

MappedArchive::~MappedArchive() {
    if (!bytes_.empty()) munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
}

std::variant<std::unique_ptr<TargetFolder>, Fault> TargetFolder::OpenCurrent() {
    UniqueFd root(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) {
        return Fault{UNZ_ERR_WRITE, "Cannot open the current directory: " + ErrorText(errno) + "."};
    }
    return std::make_unique<PosixTargetFolder>(std::move(root));
}

}  // namespace unzdll
