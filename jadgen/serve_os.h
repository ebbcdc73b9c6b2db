// What `jadgen serve` needs of the operating system: sockets, threads, the
// served folder and its files, the machine's addresses, the stop signals
// and the clock. POSIX and Windows sides in serve_os.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace serve {

#if defined(_WIN32)
using SocketHandle = uintptr_t;
#else
using SocketHandle = int;
#endif
extern const SocketHandle kNoSocket;

// Winsock's start on Windows; nothing elsewhere. False when it fails.
bool StartNetworking();

// A non-blocking listening TCP socket on an IPv4 address (network byte
// order) and port; 0 picks a free port. The port in use goes to boundPort.
// kNoSocket on failure, with the reason in `error`.
SocketHandle Listen(uint32_t address, uint16_t port, uint16_t& boundPort, std::string& error);

// A waiting connection, made non-blocking, with the peer's address in
// dotted form; kNoSocket when none is waiting.
SocketHandle Accept(SocketHandle listener, std::string& peer);

void CloseSocket(SocketHandle socket);

enum class WaitResult { Ready, TimedOut, Failed };
WaitResult WaitForSocket(SocketHandle socket, bool forWriting, int milliseconds);

// Bytes moved, 0 when the peer closed (receive only), kWouldBlock when
// nothing can move now, kFailed on error.
constexpr long kWouldBlock = -1;
constexpr long kFailed = -2;
long Receive(SocketHandle socket, char* buffer, size_t size);
long Send(SocketHandle socket, const char* data, size_t size);

// The machine's IPv4 addresses that are up and not loopback, dotted.
std::vector<std::string> LocalIpv4Addresses();

// Ctrl-C and SIGTERM (Ctrl-Break and closing the console on Windows) set
// the stop request while the handlers are in place.
void InstallStopHandlers();
void RemoveStopHandlers();
bool StopRequested();
void RequestStop();
void ClearStopRequest();


// "2024-05-01 14:03:07" in local time, for the request log.
std::string LocalTimeStamp();
// "Wed, 01 May 2024 12:03:07 GMT", for the Date header.
std::string HttpDate();

// A file opened for reading, closed with the object.
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const { return m_handle != kNoHandle; }
    uint64_t Size() const { return m_size; }
    // Bytes read, 0 at the end, -1 on error.
    long Read(char* buffer, size_t size);

private:
    friend class ServedFolder;
    static constexpr intptr_t kNoHandle = -1;
    intptr_t m_handle = kNoHandle;
    uint64_t m_size = 0;
};

struct FolderEntry {
    std::string name;
    bool isRegularFile;  // not a link, folder, device or pipe
};

// The folder being served, held open for the whole run, so that renaming
// it or a link in its place does not change what is served.
class ServedFolder {
public:
    ServedFolder() = default;
    ~ServedFolder();
    ServedFolder(const ServedFolder&) = delete;
    ServedFolder& operator=(const ServedFolder&) = delete;

    bool Open(const std::string& path);
    // Every entry standing directly in the folder; false when it cannot be read.
    bool List(std::vector<FolderEntry>& entries) const;
    // A regular file standing directly in the folder, named by `name`, a
    // bare name; links are never followed. Not open when there is none.
    OpenedFile OpenFile(const std::string& name) const;

private:
    intptr_t m_handle = -1;
    std::string m_path;
};

}  // namespace serve
