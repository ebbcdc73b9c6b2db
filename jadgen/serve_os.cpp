/*
 * Puts what differs between Windows and POSIX systems behind one set of functions: the stop flag,
 * clock texts, non-blocking IPv4 sockets, the machine's own addresses, and reading regular files
 * from one folder. Sockets do not wait by themselves, so a caller pairs Accept, Receive and Send
 * with WaitForSocket. A ServedFolder must be opened before it can list or open files, and each
 * OpenedFile it hands out owns a handle of its own. The console and signal handlers do no more
 * than set the shared stop flag, which the serving code has to poll.
 */
#include "jadgen/serve_os.h"

#if defined(_WIN32)
// Winsock's header comes before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace serve {

namespace {

// Set from a signal handler, or on Windows from the thread that delivers console events, while
// other code reads it; hence atomic.
std::atomic<bool> g_stopRequested{false};

// Network order puts the first octet at the lowest address, so reading the bytes in memory order
// works on any machine: C0 A8 01 05 prints as 192.168.1.5.
std::string Dotted(uint32_t networkOrder) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&networkOrder);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

// Uses the variants that fill the caller's struct, not the C library's shared one. The Windows
// functions take the two arguments in the opposite order.
std::tm TimeParts(bool utc) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    if (utc) gmtime_s(&parts, &now);
    else localtime_s(&parts, &now);
#else
    if (utc) gmtime_r(&now, &parts);
    else localtime_r(&now, &parts);
#endif
    return parts;
}

}  // namespace

bool StopRequested() { return g_stopRequested.load(); }
void RequestStop() { g_stopRequested.store(true); }
// The flag stays set after a stop, so another run in the same process has to clear it first.
void ClearStopRequest() { g_stopRequested.store(false); }

std::string LocalTimeStamp() {
    std::tm parts = TimeParts(false);
    char text[64];
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return std::string(text, length);
}

// Day and month names in English whatever the locale: strftime's %a and %b
// follow it.
std::string HttpDate() {
    // tm_wday counts from Sunday and tm_mon from January, both starting at 0, so they index these
    // tables directly. tm_year counts from 1900: 125 prints as 2025.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts = TimeParts(true);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                  kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

#if defined(_WIN32)

const SocketHandle kNoSocket = INVALID_SOCKET;

// Winsock refuses socket calls until WSAStartup has succeeded, so this comes before Listen.
bool StartNetworking() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// `address` is in network order and is used as it is; `port` is in host order. On failure `error`
// gets the text and the socket is closed; `boundPort` is set only on success.
SocketHandle Listen(uint32_t address, uint16_t port, uint16_t& boundPort, std::string& error) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        error = "no socket (error " + std::to_string(WSAGetLastError()) + ")";
        return kNoSocket;
    }
    // No other program may take over the port while it is served.
    BOOL exclusive = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = address;
    u_long nonBlocking = 1;
    int length = sizeof where;
    // The chain stops at the first call that fails, so the error code read below belongs to it.
    // getsockname overwrites `where` with the port really bound, which is the only way to learn it
    // when port 0 asked for a free one.
    if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener, SOMAXCONN) != 0 ||
        ioctlsocket(listener, FIONBIO, &nonBlocking) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        // Read before closesocket, which may replace the last error.
        error = "error " + std::to_string(WSAGetLastError());
        closesocket(listener);
        return kNoSocket;
    }
    boundPort = ntohs(where.sin_port);
    return listener;
}

// Since the listener does not block, kNoSocket also means that no connection is waiting. `peer` is
// then left as it was.
SocketHandle Accept(SocketHandle listener, std::string& peer) {
    sockaddr_in from{};
    int length = sizeof from;
    SOCKET connection = accept(listener, reinterpret_cast<sockaddr*>(&from), &length);
    if (connection == INVALID_SOCKET) return kNoSocket;
    // A socket accepted from a non-blocking one is non-blocking already.
    peer = Dotted(from.sin_addr.s_addr);
    return connection;
}

void CloseSocket(SocketHandle socket) { closesocket(socket); }

WaitResult WaitForSocket(SocketHandle socket, bool forWriting, int milliseconds) {
    // Windows' fd_set is a list of handles, with no limit on their values.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    // timeval wants seconds and microseconds: 1500 milliseconds become 1 and 500000.
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores the first argument, which elsewhere is the highest descriptor plus one.
    int ready = select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout);
    if (ready < 0) return WaitResult::Failed;
    return ready == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

namespace {
// Keeps a move that has to wait apart from one that failed. A 0 passes through; from recv it means
// that the peer has closed its sending side.
long Moved(int result) {
    if (result != SOCKET_ERROR) return result;
    return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}
// Winsock takes lengths as int. Capping each call at 1 MiB (1048576 bytes) keeps a large size_t
// from turning negative; callers must expect fewer bytes moved than they offered.
int Chunk(size_t size) { return static_cast<int>(size > 1 << 20 ? 1 << 20 : size); }
}  // namespace

long Receive(SocketHandle socket, char* buffer, size_t size) { return Moved(recv(socket, buffer, Chunk(size), 0)); }
long Send(SocketHandle socket, const char* data, size_t size) { return Moved(send(socket, data, Chunk(size), 0)); }

std::vector<std::string> LocalIpv4Addresses() {
    std::vector<std::string> addresses;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // A call with too small a buffer writes the size it needs into `size`, and the next round
    // allocates that much. Adapters can appear between two calls, hence more than one retry.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                      nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->OperStatus != IfOperStatusUp) continue;
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (!address || address->sa_family != AF_INET) continue;
            uint32_t value = reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
            // In host order the first octet is the top byte. 127 is loopback, which another device
            // cannot reach.
            if ((ntohl(value) >> 24) == 127) continue;
            addresses.push_back(Dotted(value));
        }
    }
    return addresses;
}

namespace {
// Windows calls this on a separate thread. TRUE marks the event as handled, so the default handler
// does not end the process at Ctrl-C or Ctrl-Break; other events go on to the next handler.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        RequestStop();
        return TRUE;
    }
    return FALSE;
}
}  // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
void RemoveStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

OpenedFile::~OpenedFile() {
    if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

// Goes on from where the last read ended. 0 means the end of the file, -1 a failure.
long OpenedFile::Read(char* buffer, size_t size) {
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), buffer, static_cast<DWORD>(size), &read, nullptr)) return -1;
    return static_cast<long>(read);
}

ServedFolder::~ServedFolder() {
    if (m_handle != -1) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool ServedFolder::Open(const std::string& path) {
    // Held without delete sharing: the folder cannot be renamed or removed,
    // and so nothing else can take its place, while it is served.
    HANDLE folder = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    // Backup semantics are needed to open a directory, but they open plain files as well, so the
    // attributes decide.
    if (!GetFileInformationByHandle(folder, &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(folder);
        return false;
    }
    m_handle = reinterpret_cast<intptr_t>(folder);
    m_path = path;
    // List and OpenFile append a name or a pattern straight to m_path, so it must end in a
    // separator.
    if (!m_path.empty() && m_path.back() != '\\' && m_path.back() != '/') m_path += '\\';
    return true;
}

// What a listed entry must not be to be served.
constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

bool ServedFolder::List(std::vector<FolderEntry>& entries) const {
    entries.clear();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_path + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        // Directories, links and devices stay in the list, marked as not regular.
        entries.push_back({name, (found.dwFileAttributes & kNotRegular) == 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

OpenedFile ServedFolder::OpenFile(const std::string& name) const {
    OpenedFile opened;
    // Only the long name of a file that the folder lists: a short 8.3 name
    // (FOO~1.COD for foo.codx) or a pattern finds a file of another name; a
    // device name (NUL.cod) is refused by its file type below.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_path + name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return opened;
    FindClose(search);
    // The comparison is exact, case included: asked for FOO.COD, Windows finds foo.cod, but the
    // names differ and the file is not opened.
    if (found.cFileName != name || (found.dwFileAttributes & kNotRegular) != 0) return opened;
    HANDLE file = CreateFileA((m_path + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return opened;
    BY_HANDLE_FILE_INFORMATION information;
    // Asked again of the open handle, because the entry may have been replaced since the search. A
    // link was opened as itself, not as its target, so its reparse attribute shows here.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(file);
        return opened;
    }
    opened.m_handle = reinterpret_cast<intptr_t>(file);
    // Widened before the shift, as a 32-bit value cannot be shifted by 32. A high half of 1 stands
    // for 4294967296 bytes.
    opened.m_size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return opened;
}

#else

const SocketHandle kNoSocket = -1;

// Nothing to start here; it lets callers do without a platform test.
bool StartNetworking() { return true; }

SocketHandle Listen(uint32_t address, uint16_t port, uint16_t& boundPort, std::string& error) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::strerror(errno);
        return kNoSocket;
    }
    // A restart right after a stop finds the port free.
    int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = address;
    socklen_t length = sizeof where;
    // SOCK_NONBLOCK was given at creation, so no separate step is needed as on Windows.
    // getsockname fills in the real port when 0 was asked for.
    if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener, SOMAXCONN) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        // Taken before close, which may change errno.
        error = std::strerror(errno);
        close(listener);
        return kNoSocket;
    }
    boundPort = ntohs(where.sin_port);
    return listener;
}

SocketHandle Accept(SocketHandle listener, std::string& peer) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // On Linux an accepted socket does not inherit these flags from the listener, so they are
    // asked for again. Without SOCK_NONBLOCK, Receive and Send could hang on a slow peer.
    int connection = accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) return kNoSocket;
    peer = Dotted(from.sin_addr.s_addr);
    return connection;
}

void CloseSocket(SocketHandle socket) { close(socket); }

WaitResult WaitForSocket(SocketHandle socket, bool forWriting, int milliseconds) {
    pollfd entry{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    int ready = poll(&entry, 1, milliseconds);
    // A signal such as Ctrl-C interrupts poll. Reporting a timeout instead of a failure gives the
    // caller a chance to look at StopRequested.
    if (ready < 0) return errno == EINTR ? WaitResult::TimedOut : WaitResult::Failed;
    // poll also returns for an error or a hang-up, so Ready does not promise data; the next
    // Receive or Send tells.
    return ready == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

namespace {
long Moved(ssize_t result) {
    if (result >= 0) return static_cast<long>(result);
    // With EINTR nothing was moved, so it counts as a wait and the caller can try again.
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? kWouldBlock : kFailed;
}
}  // namespace

long Receive(SocketHandle socket, char* buffer, size_t size) { return Moved(recv(socket, buffer, size, 0)); }
// A peer that has gone raises no SIGPIPE: the send fails instead.
long Send(SocketHandle socket, const char* data, size_t size) { return Moved(send(socket, data, size, MSG_NOSIGNAL)); }

std::vector<std::string> LocalIpv4Addresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, and ifa_addr is then null.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        addresses.push_back(Dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return addresses;
}

namespace {
// What handled the two signals before InstallStopHandlers, for RemoveStopHandlers to put back. A
// second install without a removal between would store OnStopSignal here and lose the earlier
// handlers.
struct sigaction g_previousInterrupt;
struct sigaction g_previousTerminate;

// A signal can arrive in the middle of an allocation or while a lock is held, so nothing beyond
// the atomic store belongs here.
void OnStopSignal(int) { g_stopRequested.store(true); }
}  // namespace

void InstallStopHandlers() {
    // The braces zero sa_flags. Without SA_RESTART an interrupted blocking call can return EINTR,
    // which WaitForSocket, Moved and OpenedFile::Read handle.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInterrupt);
    sigaction(SIGTERM, &action, &g_previousTerminate);
}

void RemoveStopHandlers() {
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    sigaction(SIGTERM, &g_previousTerminate, nullptr);
}

OpenedFile::~OpenedFile() {
    if (IsOpen()) close(static_cast<int>(m_handle));
}

long OpenedFile::Read(char* buffer, size_t size) {
    ssize_t count;
    do count = read(static_cast<int>(m_handle), buffer, size);
    while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
}

ServedFolder::~ServedFolder() {
    if (m_handle != -1) close(static_cast<int>(m_handle));
}

// O_DIRECTORY makes the open fail for anything but a directory. List and OpenFile look names up
// through this descriptor, not the path, so they stay with this folder even if it is renamed.
bool ServedFolder::Open(const std::string& path) {
    int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    m_handle = folder;
    m_path = path;
    return true;
}

bool ServedFolder::List(std::vector<FolderEntry>& entries) const {
    entries.clear();
    // A descriptor of its own, because closedir closes the one it was given and m_handle must stay
    // open. It also has its own position, so each call lists from the start.
    int listing = openat(static_cast<int>(m_handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    DIR* directory = fdopendir(listing);
    if (!directory) {
        // fdopendir takes over the descriptor only when it succeeds.
        close(listing);
        return false;
    }
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        // The link itself is examined, not its target, so a link to a regular file counts as not
        // regular, in step with OpenFile. An entry removed since readdir fails fstatat and is
        // marked the same way.
        bool regular = fstatat(static_cast<int>(m_handle), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(status.st_mode);
        entries.push_back({name, regular});
    }
    closedir(directory);
    return true;
}

OpenedFile ServedFolder::OpenFile(const std::string& name) const {
    OpenedFile opened;
    // O_NOFOLLOW: a link in the folder is refused, wherever it leads.
    // O_NONBLOCK: a pipe planted under a served name does not hold the open.
    int file = openat(static_cast<int>(m_handle), name.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return opened;
    struct stat status {};
    // Asks the descriptor, not the name, so the answer holds for the very file that will be read.
    // A directory can be opened read-only and is turned away here.
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        return opened;
    }
    opened.m_handle = file;
    // The size at the moment of opening; a file written to later may yield more or fewer bytes.
    opened.m_size = static_cast<uint64_t>(status.st_size);
    return opened;
}

#endif

// Ownership moves with the handle: clearing the other's leaves one destructor to close it.
OpenedFile::OpenedFile(OpenedFile&& other) noexcept : m_handle(other.m_handle), m_size(other.m_size) {
    other.m_handle = kNoHandle;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        // `gone` takes the handle held so far and closes it when this block ends. On
        // self-assignment that would close the file still in use, hence the test above.
        OpenedFile gone(std::move(*this));
        m_handle = other.m_handle;
        m_size = other.m_size;
        other.m_handle = kNoHandle;
    }
    return *this;
}

}  // namespace serve
