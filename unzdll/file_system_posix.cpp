/*
 * Reads the archive and writes members through POSIX descriptors, naming files relative to an open
 * folder rather than by whole paths. A member starts as a temporary file in a folder below the
 * root, takes its bytes through Write, and reaches its final name by a rename in Commit; destroyed
 * before that, it is removed. Folders are opened one component at a time, so a link is noticed at
 * the component where it stands. StartFile makes the missing folders first, while StartFileAhead
 * leaves them to Commit. Descriptors are owned by UniqueFd, and failures come back as Fault
 * values.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "unzdll/file_system.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Owns one descriptor, with -1 for none. It can be moved but not copied, so a descriptor has one
// owner to close it.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // The old descriptor goes to other and is closed when other is destroyed; for a temporary
        // that is the end of the statement.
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
    // Equals the number in owned when that holds one, otherwise it is borrowed and its owner must
    // outlive this object. Moving the struct keeps it valid, since the number doesn't change.
    int fd;
};

// O_NOFOLLOW guards only the last component of a name, which is why callers open one component per
// call.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens components [from, count) of path as folders below start, making the
// missing ones; never through a link.
std::variant<OpenFolder, Fault> OpenFolders(int start, MemberPath path, std::size_t from, std::size_t count) {
    // Borrows start, so that replacing folder in the first round doesn't close the caller's
    // descriptor.
    OpenFolder folder{UniqueFd(), start};
    for (std::size_t i = from; i < count; ++i) {
        // openat needs a terminated string, which a string_view doesn't promise.
        const std::string component(path[i]);
        int next = openat(folder.fd, component.c_str(), kFolderFlags);
        if (next < 0 && errno == ENOENT) {
            // EEXIST means that another thread or process made the folder in between, which is
            // just as good. The second openat still refuses a link that appeared there.
            if (mkdirat(folder.fd, component.c_str(), 0777) != 0 && errno != EEXIST) {
                return Fault{UNZ_ERR_WRITE, "cannot make the folder " + QuotedPath(path.first(i + 1)) + ": " + ErrorText(errno)};
            }
            next = openat(folder.fd, component.c_str(), kFolderFlags);
        }
        if (next < 0) {
            // Saved first, because fstatat may overwrite errno before the message is built.
            const int error = errno;
            struct stat status {};
            // The error from openat may not tell a link from a plain file, so the entry itself is
            // examined to choose UNZ_ERR_LINK.
            if (fstatat(folder.fd, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
                return Fault{UNZ_ERR_LINK, "the folder " + QuotedPath(path.first(i + 1)) +
                                               " on its way is a symbolic link, which is not followed"};
            }
            return Fault{UNZ_ERR_WRITE, "cannot open the folder " + QuotedPath(path.first(i + 1)) + ": " + ErrorText(error)};
        }
        // Closes the parent that was owned so far; the child is already open and no longer needs
        // it.
        folder = OpenFolder{UniqueFd(next), next};
    }
    return folder;
}

// The deepest of the first count components of path that is a folder below
// start, opened without making any, and how many components lead to it.
std::pair<OpenFolder, std::size_t> OpenExistingFolders(int start, MemberPath path, std::size_t count) {
    OpenFolder folder{UniqueFd(), start};
    std::size_t opened = 0;
    for (; opened < count; ++opened) {
        const int next = openat(folder.fd, std::string(path[opened]).c_str(), kFolderFlags);
        // Any failure ends the walk, not just a missing folder. A link or an unreadable folder is
        // reported later, when Commit tries the same component through OpenFolders.
        if (next < 0) break;
        folder = OpenFolder{UniqueFd(next), next};
    }
    return {std::move(folder), opened};
}

// The views point into path's strings, so path must outlive the result unchanged.
std::vector<std::string_view> Views(const std::vector<std::string>& path) { return {path.begin(), path.end()}; }

// The file lies in folder, which the first `placed` components of its path
// lead to, until Commit makes the others and renames it into the last.
class PosixOutputFile final : public OutputFile {
public:
    // Copies the components, since the caller's views need not last until Commit.
    PosixOutputFile(OpenFolder folder, std::size_t placed, UniqueFd file, std::string tempName, MemberPath path)
        : folder_(std::move(folder)),
          placed_(placed),
          file_(std::move(file)),
          tempName_(std::move(tempName)),
          path_(path.begin(), path.end()),
          shown_(QuotedPath(path)) {}

    ~PosixOutputFile() override {
        if (committed_) return;
        // Closes the file before its name is removed. This path also serves a failed Commit, which
        // leaves committed_ false.
        file_ = UniqueFd();
        unlinkat(folder_.fd, tempName_.c_str(), 0);
    }

    std::optional<Fault> Write(ByteView chunk) override {
        while (!chunk.empty()) {
            // write may take fewer bytes than asked, so the loop goes on with the rest. The cap of
            // 2^30 bytes keeps the count within ssize_t; a chunk of 3 GiB needs at least three
            // calls.
            const ssize_t written = write(file_.Get(), chunk.data(), std::min<std::size_t>(chunk.size(), 1u << 30));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + ErrorText(errno)};
            chunk = chunk.subspan(static_cast<std::size_t>(written));
        }
        return std::nullopt;
    }

    std::optional<Fault> Finish() override {
        // close can report an earlier write that failed late. Release sets file_ to -1 first, so
        // the descriptor isn't closed twice and the Finish inside Commit does nothing after an
        // explicit one.
        if (file_.Get() >= 0 && close(file_.Release()) != 0) {
            return Fault{UNZ_ERR_WRITE, "cannot write " + shown_ + ": " + ErrorText(errno)};
        }
        return std::nullopt;
    }

    std::optional<Fault> Commit() override {
        if (std::optional<Fault> fault = Finish()) return fault;
        const std::vector<std::string_view> path = Views(path_);
        // Resumes where the temporary file waits. For a/b/c.txt with only a present at the start,
        // placed is 1 and the range [1, 2) makes b below a. With no folder left to make, the
        // target is folder_ itself.
        std::variant<OpenFolder, Fault> targetOrFault = OpenFolders(folder_.fd, path, placed_, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&targetOrFault)) return std::move(*fault);
        // Only a number: targetOrFault may own the descriptor and has to live until after
        // renameat.
        const int target = std::get<OpenFolder>(targetOrFault).fd;
        if (renameat(folder_.fd, tempName_.c_str(), target, path_.back().c_str()) != 0) {
            return Fault{UNZ_ERR_WRITE, "cannot put " + shown_ + " in place: " + ErrorText(errno)};
        }
        // Set only after the rename, when the temporary name is gone and the destructor has
        // nothing to remove.
        committed_ = true;
        return std::nullopt;
    }

private:
    OpenFolder folder_;
    std::size_t placed_;
    UniqueFd file_;
    std::string tempName_;
    std::vector<std::string> path_;
    std::string shown_;
    bool committed_ = false;
};

// Creates a new temporary file in folder, which the first `placed`
// components of path lead to.
std::variant<std::unique_ptr<OutputFile>, Fault> StartIn(OpenFolder folder, std::size_t placed, MemberPath path) {
    // Shared by all threads, so each attempt gets its own number; the process id keeps processes
    // apart.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        std::string tempName = ".unzdll-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // O_EXCL fails on a name already taken, such as a leftover file, instead of reusing it;
        // the loop then tries the next number.
        UniqueFd file(openat(folder.fd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.Get() >= 0) {
            return std::make_unique<PosixOutputFile>(std::move(folder), placed, std::move(file), std::move(tempName), path);
        }
        if (errno != EEXIST) {
            return Fault{UNZ_ERR_WRITE, "cannot create " + QuotedPath(path) + ": " + ErrorText(errno)};
        }
    }
}

class PosixArchiveFile final : public ArchiveReader {
public:
    PosixArchiveFile(UniqueFd file, std::uint64_t size) : ArchiveReader(size), file_(std::move(file)) {}

    std::optional<Fault> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        while (!out.empty()) {
            // pread leaves the descriptor's own position alone, so several threads can read
            // through one file.
            const ssize_t got = pread(file_.Get(), out.data(), std::min<std::size_t>(out.size(), 1u << 30),
                                      static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ArchiveUnreadable(ErrorText(errno));
            // The end came before out was full. If a 100-byte archive is cut to 95, reading 20
            // bytes at 80 yields 15, then 0 at offset 95.
            if (got == 0) return ArchiveShrank();
            out = out.subspan(static_cast<std::size_t>(got));
            offset += static_cast<std::uint64_t>(got);
        }
        return std::nullopt;
    }

private:
    UniqueFd file_;
};

class PosixTargetFolder final : public TargetFolder {
public:
    explicit PosixTargetFolder(UniqueFd root) : root_(std::move(root)) {}

    std::variant<std::uint64_t, Fault> FreeBytes() override {
        struct statvfs status {};
        if (fstatvfs(root_.Get(), &status) != 0) {
            return Fault{UNZ_ERR_WRITE, "Cannot find the free space of the target folder: " + ErrorText(errno) + "."};
        }
        std::uint64_t free = 0;
        // Blocks times block size, as 1000 * 4096 = 4096000 bytes. A product beyond 64 bits counts
        // as the largest value rather than wrapping to a small one.
        if (__builtin_mul_overflow(std::uint64_t{status.f_bavail}, std::uint64_t{status.f_frsize}, &free)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        return free;
    }

    std::optional<Fault> MakeFolders(MemberPath path) override {
        // Takes all components, whereas StartFile stops before the last, which names the file.
        // That is why StartFile needs a path with at least one component.
        std::variant<OpenFolder, Fault> folder = OpenFolders(root_.Get(), path, 0, path.size());
        if (Fault* fault = std::get_if<Fault>(&folder)) return std::move(*fault);
        return std::nullopt;
    }

    std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) override {
        std::variant<OpenFolder, Fault> folderOrFault = OpenFolders(root_.Get(), path, 0, path.size() - 1);
        if (Fault* fault = std::get_if<Fault>(&folderOrFault)) return std::move(*fault);
        return StartIn(std::move(std::get<OpenFolder>(folderOrFault)), path.size() - 1, path);
    }

    std::variant<std::unique_ptr<OutputFile>, Fault> StartFileAhead(MemberPath path) override {
        auto [folder, placed] = OpenExistingFolders(root_.Get(), path, path.size() - 1);
        return StartIn(std::move(folder), placed, path);
    }

private:
    UniqueFd root_;
};

}  // namespace

std::variant<std::unique_ptr<ArchiveReader>, Fault> OpenArchiveFile(const char* path) {
    // Built before open, so that making the text can't disturb the errno reported below.
    const std::string shown = QuotedName(path);
    // Without blocking, so that a FIFO is refused rather than waited on.
    UniqueFd file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // fstat asks about the opened descriptor, so the type and size belong to the very file that is
    // read later, even if the path is replaced meanwhile.
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        return Fault{UNZ_ERR_REQUEST, "Cannot open the archive " + shown + ": " + ErrorText(errno) + "."};
    }
    if (!S_ISREG(status.st_mode)) return Fault{UNZ_ERR_REQUEST, "The archive " + shown + " is not a regular file."};
    return std::make_unique<PosixArchiveFile>(std::move(file), static_cast<std::uint64_t>(status.st_size));
}

std::variant<std::unique_ptr<TargetFolder>, Fault> TargetFolder::OpenCurrent() {
    // The descriptor keeps naming this directory even if the process changes its current one
    // later.
    UniqueFd root(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) {
        return Fault{UNZ_ERR_WRITE, "Cannot open the current directory: " + ErrorText(errno) + "."};
    }
    return std::make_unique<PosixTargetFolder>(std::move(root));
}

}  // namespace unzdll
