// The services on POSIX systems. A folder handle is a directory descriptor,
// and every file is reached relative to it, so a folder swapped for a link
// after it was opened leads nothing elsewhere.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>

#include "platform/language.h"
#include "platform/services.h"

namespace platform {
namespace {

// OpenFolder uses these flags as they are, so the folder it is given may itself be a link. Callers
// that must refuse a link add O_NOFOLLOW.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int AsFd(FolderHandle folder) { return static_cast<int>(folder); }

// A link to a directory counts as a directory; a dangling link as a file.
bool IsDirectoryEntry(int folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // Some file systems report DT_UNKNOWN for what is really a directory, so those entries take
    // the slower stat along with links.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info;
    // Flags of 0 make fstatat follow the link; with AT_SYMLINK_NOFOLLOW it would describe the link
    // itself and no linked folder would count.
    return fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutablePath() {
    std::string path(PATH_MAX, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return std::string();
    // readlink writes no terminating null, so its return value is the only source of the length.
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    // The final slash is dropped: /opt/app/tool gives /opt/app. An unknown executable path gives
    // an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Opens a regular file of the folder for reading, its status in `info`; a
// FIFO or device never blocks the caller.
int OpenRegularFile(FolderHandle folder, const CString& name, struct stat& info) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int fd = openat(AsFd(folder), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The check is made on the descriptor, not the name, so what was checked is what gets read
    // even if the name changes hands meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenRegularFile(FolderHandle folder, const CString& name) {
    struct stat info;
    return OpenRegularFile(folder, name, info);
}

// Removes what the folder holds, depth first, links as links.
void RemoveContents(int folder) {
    // closedir below closes this duplicate; the caller still closes `folder` itself.
    int fd = dup(folder);
    if (fd < 0) return;
    DIR* directory = fdopendir(fd);
    if (!directory) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        // unlinkat without flags removes files and links but fails on a directory, and that
        // failure sends directories on to the steps below. What can be neither removed nor opened
        // is passed over, and its parent then stays too.
        if (unlinkat(fd, entry->d_name, 0) == 0) continue;
        // With O_NOFOLLOW, a name that has become a link since the line above fails to open
        // instead of leading the removal out of the tree.
        int sub = openat(fd, entry->d_name, kFolderFlags | O_NOFOLLOW);
        if (sub < 0) continue;
        RemoveContents(sub);
        close(sub);
        // AT_REMOVEDIR takes only an empty directory, so this must come after the recursive call.
        // Each level of depth holds two descriptors open, `sub` and its duplicate.
        unlinkat(fd, entry->d_name, AT_REMOVEDIR);
    }
    closedir(directory);
}

void ClosePipe(int (&ends)[2]) {
    close(ends[0]);
    close(ends[1]);
}

// The attributes of a child: SIGPIPE back to its default (this process
// ignores it), SIGINT held back until the child ignores it or asks for it.
bool ChildAttributes(posix_spawnattr_t& attributes) {
    // On true the caller must destroy the attributes; on false there is nothing left to destroy.
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t blocked;
    sigemptyset(&blocked);
    // The mask survives exec, so a SIGINT that arrives while the child starts up stays pending
    // until the child changes its mask or ignores the signal.
    sigaddset(&blocked, SIGINT);
    // The first two calls only store values; the flags make posix_spawn apply them. An ignored
    // signal stays ignored across exec, so without POSIX_SPAWN_SETSIGDEF the child would inherit
    // the ignored SIGPIPE.
    if (posix_spawnattr_setsigdefault(&attributes, &defaults) != 0 ||
        posix_spawnattr_setsigmask(&attributes, &blocked) != 0 ||
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) != 0) {
        posix_spawnattr_destroy(&attributes);
        return false;
    }
    return true;
}

// The child's ends of both pipes become its standard input and output; every
// other descriptor of this process is close-on-exec.
bool StartWithPipes(const std::vector<std::string>& arguments, int (&input)[2], int (&output)[2], pid_t& pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attributes;
    if (!ChildAttributes(attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The name a reader sees; what runs is this process's own file, even
    // when its path has been given to another one since.
    std::string shownName = ExecutablePath();
    // argv points into shownName and words, so both must stay unchanged until posix_spawn returns.
    // `words` is a copy because argv wants writable characters.
    std::vector<char*> argv{shownName.data()};
    std::vector<std::string> words = arguments;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The chain stops at the first failure, so nothing starts unless both redirections are
    // recorded. A descriptor made by dup2 is not close-on-exec, which is why 0 and 1 reach the new
    // program while the pipe ends they came from do not.
    bool started = posix_spawn_file_actions_adddup2(&actions, input[0], 0) == 0 &&
                   posix_spawn_file_actions_adddup2(&actions, output[1], 1) == 0 &&
                   posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// The object has no data members: handles are descriptors, process ids or dlopen results that the
// caller keeps and gives back through the matching call. What it changes for the whole process is
// the current directory and the handling of SIGPIPE.
class PosixServices final : public Services {
public:
    FolderHandle OpenFolder(const CString& path) override {
        int fd = open(path, kFolderFlags);
        return fd < 0 ? kNoFolder : fd;
    }

    FolderHandle OpenSubfolder(FolderHandle parent, const CString& name) override {
        // O_NOFOLLOW looks only at the last component, so `name` has to be a single one.
        int fd = openat(AsFd(parent), name, kFolderFlags | O_NOFOLLOW);
        return fd < 0 ? kNoFolder : fd;
    }

    void CloseFolder(FolderHandle folder) override { close(AsFd(folder)); }

    bool MakeSubfolder(FolderHandle parent, const CString& name) override {
        // The umask narrows 0777. A name that already exists gives false, even when it is a
        // folder.
        return mkdirat(AsFd(parent), name, 0777) == 0;
    }

    bool ListFolder(FolderHandle folder, std::vector<FolderEntry>& entries) override {
        entries.clear();
        // fdopendir takes the descriptor over; the caller keeps its own.
        int fd = dup(AsFd(folder));
        if (fd < 0) return false;
        DIR* directory = fdopendir(fd);
        if (!directory) {
            close(fd);
            return false;
        }
        // The duplicate shares its read position with the caller's descriptor. Without the rewind,
        // a second listing of the same handle would start where the first one stopped, at the end.
        rewinddir(directory);
        while (const dirent* entry = readdir(directory)) {
            std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            // `fd` now belongs to `directory` but stays open until closedir, so links can be
            // resolved against it here.
            entries.push_back({CString(name), IsDirectoryEntry(fd, *entry)});
        }
        closedir(directory);
        return true;
    }

    bool FileSize(FolderHandle folder, const CString& name, uint64_t& size) override {
        struct stat info;
        int fd = OpenRegularFile(folder, name, info);
        if (fd < 0) return false;
        close(fd);
        size = static_cast<uint64_t>(info.st_size);
        return true;
    }

    // A file shorter than `count` is a success with fewer bytes. A read error gives false and
    // leaves in `bytes` what came before it; a failed open leaves `bytes` untouched.
    bool ReadFileStart(FolderHandle folder, const CString& name, size_t count, std::string& bytes) override {
        int fd = OpenRegularFile(folder, name);
        if (fd < 0) return false;
        bytes.assign(count, '\0');
        size_t have = 0;
        bool ok = true;
        // One read may return less than asked. For a count of 10 and a file of 7 bytes, the first
        // read gives 7, the next gives 0 and ends the loop, and `bytes` is cut to 7.
        while (have < count) {
            ssize_t got = read(fd, bytes.data() + have, count - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ok = false;
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        close(fd);
        bytes.resize(have);
        return ok;
    }

    // Passes the file on in pieces of at most 65536 bytes; an empty file succeeds without a call.
    // The view points into a buffer that the next read overwrites, so `chunk` must copy what it
    // wants to keep.
    bool ReadFileChunks(FolderHandle folder, const CString& name,
                        const std::function<bool(std::string_view)>& chunk) override {
        int fd = OpenRegularFile(folder, name);
        if (fd < 0) return false;
        std::string buffer(1 << 16, '\0');
        bool ok = true;
        for (;;) {
            ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ok = false;
            if (got <= 0 || !chunk(std::string_view(buffer.data(), static_cast<size_t>(got)))) {
                // `got` is 0 only at the end of the file. A positive value here means that `chunk`
                // refused the piece, which makes the result false.
                ok = ok && got == 0;
                break;
            }
        }
        close(fd);
        return ok;
    }

    FileHandle CreateTempFile(FolderHandle folder, CString& name) override {
        // One for each thread: the threads of a batch make temporary files at once.
        static thread_local std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            CString candidate;
            candidate.Format(".moltravik-%016llx.tmp", static_cast<unsigned long long>(random()));
            // O_EXCL joins the check and the creation in one step, so two threads or processes
            // that draw the same name cannot both get the file.
            int fd = openat(AsFd(folder), candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                name = candidate;
                return fd;
            }
            // Only a taken name is worth another draw; an error such as a missing permission would
            // come back each time.
            if (errno != EEXIST) break;
        }
        return kNoFile;
    }

    bool WriteToFile(FileHandle file, const std::string& bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t wrote = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            // A failure may leave part of the bytes written. Zero counts as failure too, since
            // retrying it might never end.
            if (wrote <= 0) return false;
            done += static_cast<size_t>(wrote);
        }
        return true;
    }

    // Some file systems report a failed write only here, so the result matters before the file is
    // renamed into place.
    bool CloseFile(FileHandle file) override { return close(static_cast<int>(file)) == 0; }

    bool RenameOver(FolderHandle folder, const CString& from, const CString& to) override {
        // The rename replaces an existing target in one step: whoever opens `to` gets the old file
        // or the new one, never a gap between them.
        return renameat(AsFd(folder), from, AsFd(folder), to) == 0;
    }

    bool RenameNew(FolderHandle folder, const CString& from, const CString& to) override {
        if (renameat2(AsFd(folder), from, AsFd(folder), to, RENAME_NOREPLACE) == 0) return true;
        // EINVAL means that the file system does not know the flag, ENOSYS that the kernel lacks
        // the call. Other errors, EEXIST among them, are final.
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system that cannot refuse in the rename itself gets the
        // nearest: a look just before it.
        struct stat existing;
        // Without AT_SYMLINK_NOFOLLOW a dangling link would look like a free name and be replaced.
        // Only ENOENT shows the name to be free; any other error refuses the rename.
        if (fstatat(AsFd(folder), to, &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
        return renameat(AsFd(folder), from, AsFd(folder), to) == 0;
    }

    void RemoveFile(FolderHandle folder, const CString& name) override { unlinkat(AsFd(folder), name, 0); }

    FolderHandle MakeTemporaryFolder(CString& path) override {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/moltravik-XXXXXX";
        // mkdtemp creates the folder for this user alone and writes the chosen name over the X's
        // in `pattern`.
        if (!mkdtemp(pattern.data())) return kNoFolder;
        int fd = open(pattern.c_str(), kFolderFlags | O_NOFOLLOW);
        if (fd < 0) {
            rmdir(pattern.c_str());
            return kNoFolder;
        }
        // Set only on success. The caller then has two things to give back: the handle to
        // CloseFolder and the path to RemoveTemporaryFolder.
        path = CString(pattern);
        return fd;
    }

    void RemoveTemporaryFolder(const CString& path) override {
        int fd = open(path, kFolderFlags | O_NOFOLLOW);
        if (fd < 0) return;
        RemoveContents(fd);
        close(fd);
        // rmdir takes only an empty folder, so anything RemoveContents could not remove keeps the
        // folder in place.
        rmdir(path);
    }

    // Works on the text alone, so the path need not exist. A ".." is kept, because after a link it
    // means the parent of the link's target, which the text cannot tell. From /home/u, "a//./b/"
    // gives /home/u/a/b.
    CString AbsolutePath(const CString& path) override {
        std::string joined = path.bytes();
        CString current;
        if (joined.empty() || joined[0] != '/') {
            // Without a current directory the path goes back unchanged, still relative.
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
        // A path made only of slashes and dots, such as "//.", leaves no component and means the
        // root.
        return absolute.empty() ? CString("/") : CString(absolute);
    }

    bool CurrentDirectory(CString& path) override {
        std::string buffer(256, '\0');
        while (!getcwd(buffer.data(), buffer.size())) {
            // ERANGE means that the buffer is too small: a path of 300 bytes fails at 256 and fits
            // at 512.
            if (errno != ERANGE) return false;
            buffer.resize(buffer.size() * 2);
        }
        buffer.resize(buffer.find('\0'));
        path = CString(std::move(buffer));
        return true;
    }

    bool ChangeDirectory(const CString& path) override { return chdir(path) == 0; }

    // The current directory belongs to the whole process, so each thread sees the change. Going by
    // descriptor reaches the folder even after it has been renamed.
    bool ChangeDirectory(FolderHandle folder) override { return fchdir(AsFd(folder)) == 0; }

    LibraryHandle OpenLibrary(const char* fileName) override {
        std::string beside = ExecutableFolder();
        if (!beside.empty()) {
            std::string path = beside + "/" + fileName;
            // A file beside the program settles the matter: if it fails to load, null goes back
            // and the system's library is not tried. RTLD_NOW makes unresolved symbols fail here,
            // not at a later call.
            if (access(path.c_str(), F_OK) == 0) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    }

    // Lists the places in the order OpenLibrary tries them, so a change to one method needs the
    // same change in the other.
    std::vector<std::string> LibraryPlaces(const char* fileName) override {
        std::vector<std::string> places;
        std::string beside = ExecutableFolder();
        if (!beside.empty()) places.push_back(beside + "/" + fileName);
        places.push_back(std::string(fileName) + " in the system's library path");
        return places;
    }

    void* LibrarySymbol(LibraryHandle library, const char* name) override { return dlsym(library, name); }

    void CloseLibrary(LibraryHandle library) override { dlclose(library); }

    bool StartOwnProgram(const std::vector<std::string>& arguments, ChildProcess& child) override {
        // A child that has ended shows as a failed write, not as a signal.
        static const bool brokenPipesIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        // The static is set once, on the first call, so a failure then makes later calls fail too.
        if (!brokenPipesIgnored) return false;
        int input[2];
        int output[2];
        // pipe2 sets close-on-exec as it creates the ends, so a program that another thread starts
        // at this moment cannot inherit them.
        if (pipe2(input, O_CLOEXEC) != 0) return false;
        if (pipe2(output, O_CLOEXEC) != 0) {
            ClosePipe(input);
            return false;
        }
        pid_t pid = 0;
        if (!StartWithPipes(arguments, input, output, pid)) {
            ClosePipe(input);
            ClosePipe(output);
            return false;
        }
        // The child's ends must be closed here. While this process held output[1], a read from
        // output[0] would never see the end after the child is gone; while it held input[0], a
        // write to a dead child would not fail.
        close(input[0]);
        close(output[1]);
        child = {pid, input[1], output[0]};
        return true;
    }

    // Makes one successful read at most, so a long message can arrive over several calls. False
    // means the end of the pipe or an error, with `bytes` empty.
    bool ReadFromPipe(FileHandle pipe, std::string& bytes) override {
        bytes.resize(1 << 16);
        ssize_t got = 0;
        do {
            got = read(static_cast<int>(pipe), bytes.data(), bytes.size());
        } while (got < 0 && errno == EINTR);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return got > 0;
    }

    int WaitForChild(ProcessHandle process) override {
        int status = 0;
        while (waitpid(static_cast<pid_t>(process), &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        // A child ended by a signal gives -1, as a failed wait does; a normal exit gives 0 to 255.
        // The wait also frees the process id, so one child can be waited for once.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

Services& SystemServices() {
    static PosixServices services;
    return services;
}

Language SystemLanguage() {
    return LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace platform
