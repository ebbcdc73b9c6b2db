/*
 * Serves the .jad and .cod files directly inside one folder over HTTP until a stop is requested.
 * ServeCommand turns the words into options; RunServe refuses a folder with nothing to install,
 * listens, prints the URLs and starts the workers. Each worker takes connections from the shared
 * listener, and for each request Connection reads a head, lets Route choose a reply and sends it.
 * The workers share one Server, whose folder and listener must stay valid until they have all
 * ended. The stop flag is polled, so the waits on sockets are cut into short slices.
 */
#include "jadgen/serve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>

#include "cod/folder_scan.h"
#include "jadgen/arguments.h"
#include "jadgen/serve_http.h"
#include "jadgen/texts.h"
#include "jadgen/usage.h"
#include "platform/language.h"
#include "platform/threads.h"
#include "jadgen/serve_os.h"

namespace {

using namespace serve;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every text the command shows. The bodies of error responses speak HTTP's
// own English.
namespace text {
inline constexpr platform::Text kUsage = {
    "用法：jadgen serve [--port N] [--bind ADDRESS] FOLDER\n"
    "通过 HTTP 提供 FOLDER 中的 .jad 和 .cod 文件：同一网络中的手机用浏览器打开\n"
    "显示的网址，即可安装程序。\n"
    "\n"
    "  --port N          监听的 TCP 端口（8000）；0 表示任选一个空闲端口\n"
    "  --bind ADDRESS    监听的 IPv4 地址（0.0.0.0：所有地址）\n"
    "  -h, --help        显示本帮助并退出\n"
    "  --lang zh|en      用中文或英文显示\n"
    "\n"
    "网址写到标准输出；检查结果和每个请求的记录写到标准错误。按 Ctrl-C 停止服务。\n"
    "退出状态：停止后为 0，无法启动时为 1，用法错误时为 2。\n",
    "Usage: jadgen serve [--port N] [--bind ADDRESS] FOLDER\n"
    "Serve the .jad and .cod files of FOLDER over HTTP, so that a handheld on the\n"
    "same network installs the application by opening the printed URL in its\n"
    "browser.\n"
    "\n"
    "  --port N          TCP port to listen on (8000); 0 picks a free one\n"
    "  --bind ADDRESS    IPv4 address to listen on (0.0.0.0: every address)\n"
    "  -h, --help        show this help and exit\n"
    "  --lang zh|en      speak Chinese or English\n"
    "\n"
    "The URLs go to standard output; the check findings and a line for each\n"
    "request go to standard error. Ctrl-C stops the server. Exit status: 0 after\n"
    "a stop, 1 when it cannot start, 2 for a usage error.\n"};
constexpr const char* kPrefix = "jadgen serve: ";
inline constexpr platform::Text kBadPort = {"端口必须是 0 到 65535 之间的数字，而不是“%s”",
                                            "the port must be a number from 0 to 65535, not \"%s\""};
inline constexpr platform::Text kBadAddress = {
    "地址必须是 IPv4 地址（如 192.168.1.20），而不是“%s”",
    "the address must be an IPv4 address such as 192.168.1.20, not \"%s\""};
inline constexpr platform::Text kNoNetwork = {"无法使用网络", "the network cannot be used"};
inline constexpr platform::Text kCannotOpen = {"无法打开文件夹 %s", "cannot open the folder %s"};
inline constexpr platform::Text kNoDescriptor = {"%s 中没有 .jad 描述文件；请先运行 `jadgen %s` 生成一个",
                                                 "%s holds no .jad descriptor; run `jadgen %s` first to write one"};
inline constexpr platform::Text kPackedOnly = {
    "%s 中只有打包的压缩文件 %s，没有从中解压出的模块，手机无法安装；请先运行 `jadgen %s`，"
    "再提供它解压到的文件夹",
    "%s holds the packed archive %s and no modules extracted from it, which the handheld "
    "cannot install; run `jadgen %s` first and serve the folder it extracts them to"};
inline constexpr platform::Text kCannotListen = {"无法在 %s:%s 上监听：%s", "cannot listen on %s:%s: %s"};
inline constexpr platform::Text kServing = {"正在提供 %s；请在手机上打开网址，按 Ctrl-C 停止",
                                            "serving %s; open the URL on the handheld, Ctrl-C stops"};
inline constexpr platform::Text kStopped = {"已停止", "stopped"};
constexpr const char* kNotFound = "Not Found\n";
constexpr const char* kMethodNotAllowed = "Method Not Allowed\n";
constexpr const char* kBadRequest = "Bad Request\n";
constexpr const char* kHeadTooLarge = "Request Header Fields Too Large\n";
constexpr const char* kPageTitle = "Moltravik";
}  // namespace text

constexpr std::string_view kDescriptorType = "text/vnd.sun.j2me.app-descriptor";
constexpr std::string_view kModuleType = "application/vnd.rim.cod";
constexpr std::string_view kPlainType = "text/plain; charset=utf-8";
constexpr std::string_view kPageType = "text/html; charset=utf-8";
constexpr std::string_view kZipSignature{"PK\x03\x04", 4};

// A connection holds its worker while it lasts: the limits keep each
// connection short.
constexpr int kWorkers = 32;
// A head above 8192 bytes is answered with 431, so one client cannot make m_buffer grow without
// end.
constexpr size_t kHeadLimit = 8 * 1024;
constexpr milliseconds kHeadTimeout{10'000};  // from a request's first byte to its empty line
constexpr milliseconds kIdleTimeout{5'000};   // between requests on one connection
constexpr milliseconds kStallTimeout{10'000};  // a client that takes nothing for this long is dropped
constexpr int kRequestsPerConnection = 100;
constexpr int kPollMilliseconds = 200;  // how soon a stop is seen
constexpr size_t kChunk = 64 * 1024;

// The line goes out in one write with its newline, so that lines from several workers do not mix.
// The flush shows it at once even when the stream is a file or a pipe.
void Say(std::FILE* stream, const std::string& line) {
    std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stream);
    std::fflush(stream);
}

// A line of the command's own, as against a finding or a log line.
void Note(std::FILE* err, const std::string& message) { Say(err, text::kPrefix + message); }

// A name that can only mean a .jad or .cod file standing directly in the
// folder: one path component, no separator of any system, no NUL.
bool IsServableName(std::string_view name) {
    if (name == "." || name == "..") return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xe8 would be negative, fall
    // below 0x20 and have the name refused.
    for (char ch : name)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) return false;
    return IsJadFileName(name) || IsCodFileName(name);
}

// The names of the regular files that may be served, sorted.
std::vector<std::string> ServableFiles(const ServedFolder& folder) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> names;
    if (!folder.List(entries)) return names;
    for (const FolderEntry& entry : entries)
        if (entry.isRegularFile && IsServableName(entry.name)) names.push_back(entry.name);
    // Sorting makes the order independent of the file system; RunServe prints the URL of the first
    // descriptor in it.
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsAsZip(const ServedFolder& folder, const std::string& name) {
    OpenedFile file = folder.OpenFile(name);
    char start[4];
    size_t got = 0;
    // Read may return fewer bytes than asked for, so the loop goes on until four are there or the
    // file ends. A file that is shorter or cannot be opened is no archive.
    while (file.IsOpen() && got < sizeof start) {
        long count = file.Read(start + got, sizeof start - got);
        if (count <= 0) break;
        got += static_cast<size_t>(count);
    }
    return got == sizeof start && std::string_view(start, sizeof start) == kZipSignature;
}

// Links the descriptors and leaves out the modules. The folder is listed again for each request,
// so a descriptor written while the server runs appears without a restart.
std::string IndexPage(const ServedFolder& folder) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    page += text::kPageTitle;
    page += "</title></head><body><ul>\n";
    for (const std::string& name : ServableFiles(folder)) {
        // The name is percent-encoded in the link and HTML-escaped in the text, because the two
        // places treat characters such as a space, & and < differently.
        if (IsJadFileName(name)) page += "<li><a href=\"" + PercentEncode(name) + "\">" + HtmlEscape(name) + "</a></li>\n";
    }
    page += "</ul></body></html>\n";
    return page;
}

// The defaults make a complete 404, so Route can return an untouched Reply wherever nothing
// matches.
struct Reply {
    int status = 404;
    std::string_view contentType = kPlainType;
    std::string body = text::kNotFound;
    OpenedFile file;            // sent in place of the body when open
    bool closeAfter = false;    // the request's body, if any, is never read
    bool allowHeader = false;
};

Reply Route(const ServedFolder& folder, const RequestHead& request) {
    Reply reply;
    if (request.method != "GET" && request.method != "HEAD") {
        reply.status = 405;
        reply.body = text::kMethodNotAllowed;
        reply.allowHeader = true;
        reply.closeAfter = true;
        return reply;
    }
    // Unread body bytes would be parsed as the next request's head, so a GET with a body ends the
    // connection.
    reply.closeAfter = request.hasBody;
    // Drops the query: /Demo.jad?x=1 asks for /Demo.jad. Without a question mark, find gives npos
    // and the whole target is kept.
    std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    if (path == "/") {
        reply.status = 200;
        reply.contentType = kPageType;
        reply.body = IndexPage(folder);
        return reply;
    }
    std::string name;
    // The name is checked after decoding, so %2F becomes a slash first and is then refused. The
    // first test also guards substr(1), which needs at least one character.
    if (!path.starts_with('/') || !PercentDecode(path.substr(1), name) || !IsServableName(name)) return reply;
    reply.file = folder.OpenFile(name);
    if (!reply.file.IsOpen()) return reply;
    reply.status = 200;
    reply.contentType = IsJadFileName(name) ? kDescriptorType : kModuleType;
    reply.body.clear();
    return reply;
}

// What the workers share. It owns neither the folder nor the listener; RunServe keeps both until
// the workers have ended.
struct Server {
    const ServedFolder& folder;
    SocketHandle listener;
    std::FILE* log;
    std::atomic<int> busyWorkers{0};
};

// Owns one accepted socket until the destructor closes it, which is why it cannot be copied. One
// worker uses it alone, so its members need no lock.
class Connection {
public:
    Connection(Server& server, SocketHandle socket, std::string peer)
        : m_server(server), m_socket(socket), m_peer(std::move(peer)) {}
    ~Connection() { CloseSocket(m_socket); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Answers up to 100 requests in turn and returns when the connection should close. The first
    // may take ten seconds to begin, later ones five.
    void Serve() {
        for (int served = 0; served < kRequestsPerConnection && !StopRequested(); ++served) {
            RequestHead request;
            size_t headLength = 0;
            HeadStatus status = ReadHead(served == 0 ? kHeadTimeout : kIdleTimeout, request, headLength);
            // A head that ended or stalled half-way gets no answer.
            if (status == HeadStatus::Incomplete) return;
            // The head was not parsed, so the log shows a dash for the method and for the target.
            if (status == HeadStatus::TooLarge) return Answer(431, text::kHeadTooLarge, "-", "-");
            if (status == HeadStatus::Malformed) return Answer(400, text::kBadRequest, "-", "-");
            // Keeps bytes that came after this head: they begin the next request of a client that
            // sends several without waiting.
            m_buffer.erase(0, headLength);
            Reply reply = Route(m_server.folder, request);
            // When every worker is busy, connections are not held open for a
            // next request that may never come.
            bool keepAlive = request.keepAlive && !reply.closeAfter && served + 1 < kRequestsPerConnection &&
                             m_server.busyWorkers.load() < kWorkers;
            if (!Send(std::move(reply), request, keepAlive) || !keepAlive) return;
        }
    }

private:
    // Waits for a whole head: `firstByteTimeout` for it to begin, then
    // kHeadTimeout for the rest.
    HeadStatus ReadHead(milliseconds firstByteTimeout, RequestHead& request, size_t& headLength) {
        // Bytes left over from the previous read mean that this request has begun, so the limit
        // for a whole head applies at once.
        Clock::time_point deadline = Clock::now() + (m_buffer.empty() ? firstByteTimeout : kHeadTimeout);
        bool started = !m_buffer.empty();
        for (;;) {
            // Parsing comes before receiving, so a request already whole in the buffer is answered
            // without waiting for the socket.
            HeadStatus status = ParseRequestHead(m_buffer, kHeadLimit, request, headLength);
            if (status != HeadStatus::Incomplete) return status;
            char chunk[4096];
            long count = Receive(m_socket, chunk, sizeof chunk);
            // Zero means that the client closed its side. A negative count other than kFailed
            // means that nothing is there yet, and the loop goes on to wait.
            if (count == 0 || count == kFailed) return HeadStatus::Incomplete;
            if (count > 0) {
                m_buffer.append(chunk, static_cast<size_t>(count));
                // Moved once only, at the first byte. A first byte after 4 seconds gives until
                // second 14, and later bytes do not extend that, so a client cannot hold a worker
                // by sending slowly.
                if (!started) deadline = Clock::now() + kHeadTimeout;
                started = true;
                continue;
            }
            if (!WaitUntil(deadline, false)) return HeadStatus::Incomplete;
        }
    }

    // False at the deadline, on a stop or on a broken socket.
    bool WaitUntil(Clock::time_point deadline, bool forWriting) {
        for (;;) {
            if (StopRequested()) return false;
            auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            // Waits in slices of at most 200 ms to look at the stop flag between them: with 450 ms
            // left, the slices are 200, 200 and about 50.
            int wait = static_cast<int>(std::min<long long>(left, kPollMilliseconds));
            WaitResult result = WaitForSocket(m_socket, forWriting, wait);
            if (result == WaitResult::Ready) return true;
            if (result == WaitResult::Failed) return false;
            // A client that keeps its request back gives its worker up to
            // one that is waiting, when no other worker is free.
            if (!forWriting && m_server.busyWorkers.load() >= kWorkers &&
                WaitForSocket(m_server.listener, false, 0) == WaitResult::Ready)
                return false;
        }
    }

    // Sends everything or returns false. The deadline moves on with each piece taken, so a slow
    // client may take as long as it needs, while one that takes nothing for ten seconds is
    // dropped.
    bool SendAll(const char* data, size_t size) {
        Clock::time_point deadline = Clock::now() + kStallTimeout;
        while (size > 0) {
            // The prefix is needed: inside this class, plain Send is the member that sends a
            // reply.
            long count = serve::Send(m_socket, data, size);
            if (count == kFailed) return false;
            if (count > 0) {
                data += count;
                size -= static_cast<size_t>(count);
                deadline = Clock::now() + kStallTimeout;
                continue;
            }
            if (!WaitUntil(deadline, true)) return false;
        }
        return true;
    }

    void Answer(int status, const char* body, const std::string& method, const std::string& target) {
        std::string bodyText = body;
        std::string head = ResponseHead(status, {{"Date", HttpDate()},
                                                 {"Content-Type", std::string(kPlainType)},
                                                 {"Content-Length", std::to_string(bodyText.size())},
                                                 {"Cache-Control", "no-store"},
                                                 {"Connection", "close"}});
        bool sent = SendAll(head.data(), head.size()) && SendAll(bodyText.data(), bodyText.size());
        Log(method, target, status, sent ? bodyText.size() : 0);
    }

    bool Send(Reply reply, const RequestHead& request, bool keepAlive) {
        // Taken once, so the header and SendFile agree on the length even if the file changes.
        // HEAD gets the same Content-Length as GET.
        uint64_t length = reply.file.IsOpen() ? reply.file.Size() : reply.body.size();
        Headers headers = {{"Date", HttpDate()},
                           {"Content-Type", std::string(reply.contentType)},
                           {"Content-Length", std::to_string(length)},
                           {"Cache-Control", "no-store"},
                           {"Connection", keepAlive ? "keep-alive" : "close"}};
        if (reply.allowHeader) headers.push_back({"Allow", "GET, HEAD"});
        std::string head = ResponseHead(reply.status, headers);
        uint64_t sentBytes = 0;
        bool ok = SendAll(head.data(), head.size());
        if (ok && request.method != "HEAD") {
            if (reply.file.IsOpen()) {
                ok = SendFile(reply.file, length, sentBytes);
            } else {
                ok = SendAll(reply.body.data(), reply.body.size());
                // A body counts in the log only when it went out whole; a file is counted chunk by
                // chunk, so a broken transfer shows how far it came.
                if (ok) sentBytes = reply.body.size();
            }
        }
        Log(request.method, request.target, reply.status, sentBytes);
        return ok;
    }

    // Exactly `length` bytes, read as they go out. A file that shrank
    // meanwhile ends the connection short, which the client sees as an error.
    bool SendFile(OpenedFile& file, uint64_t length, uint64_t& sentBytes) {
        std::string chunk(kChunk, '\0');
        while (sentBytes < length) {
            // Never asks for more than was announced, even when the file has grown. With full
            // reads, 150000 bytes go out as 65536, 65536 and 18928.
            size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, length - sentBytes));
            long count = file.Read(chunk.data(), want);
            if (count <= 0) return false;
            if (!SendAll(chunk.data(), static_cast<size_t>(count))) return false;
            sentBytes += static_cast<uint64_t>(count);
        }
        return true;
    }

    void Log(const std::string& method, const std::string& target, int status, uint64_t bytes) {
        Say(m_server.log, LocalTimeStamp() + " " + m_peer + " " + LogSafe(method) + " " + LogSafe(target) + " " +
                              std::to_string(status) + " " + std::to_string(bytes));
    }

    Server& m_server;
    SocketHandle m_socket;
    std::string m_peer;
    // Bytes received and not yet used: an unfinished head, or what followed the last one.
    std::string m_buffer;
};

// Runs in each worker until a stop. All workers wait on the same listener, and the short wait lets
// an idle one see the stop within about 200 ms.
void Work(Server& server) {
    while (!StopRequested()) {
        if (WaitForSocket(server.listener, false, kPollMilliseconds) != WaitResult::Ready) continue;
        std::string peer;
        SocketHandle socket = Accept(server.listener, peer);
        if (socket == kNoSocket) continue;  // another worker took it
        // Raised before the first request and lowered after the connection is gone: the temporary
        // Connection closes its socket at the end of its own statement, before the count goes
        // down.
        ++server.busyWorkers;
        Connection(server, socket, peer).Serve();
        --server.busyWorkers;
    }
}

// Takes digits only, so no sign or space. Five at most keep the value within 99999, which an int
// holds; 65536 is then refused, and 08000 reads as 8000.
std::optional<int> ParsePort(std::string_view textValue) {
    if (textValue.empty() || textValue.size() > 5) return std::nullopt;
    int port = 0;
    for (char ch : textValue) {
        if (ch < '0' || ch > '9') return std::nullopt;
        port = port * 10 + (ch - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

// Four decimal numbers of 0 to 255 with dots between; no other spelling.
std::optional<uint32_t> ParseIpv4(std::string_view textValue) {
    unsigned char bytes[4];
    for (int part = 0; part < 4; ++part) {
        // The first three numbers end at the next dot and the last takes all that remains, so a
        // fifth number fails on its dot or on the length.
        size_t end = part < 3 ? textValue.find('.') : textValue.size();
        if (end == std::string_view::npos || end == 0 || end > 3) return std::nullopt;
        int value = 0;
        for (char ch : textValue.substr(0, end)) {
            if (ch < '0' || ch > '9') return std::nullopt;
            value = value * 10 + (ch - '0');
        }
        // A leading zero is refused because some parsers read 010 as octal 8; a single 0 is
        // allowed.
        if (value > 255 || (end > 1 && textValue[0] == '0')) return std::nullopt;
        bytes[part] = static_cast<unsigned char>(value);
        textValue.remove_prefix(part < 3 ? end + 1 : end);
    }
    uint32_t networkOrder;
    static_assert(sizeof networkOrder == sizeof bytes);
    // Copying the bytes as written gives network order in memory on a machine of either byte
    // order.
    std::copy(bytes, bytes + 4, reinterpret_cast<unsigned char*>(&networkOrder));
    return networkOrder;
}

}  // namespace

// Returns 2 for a bad address, 1 when it cannot start and 0 after a stop. The folder is examined
// before the network is touched, so a folder with nothing to install never opens a port.
int RunServe(const ServeOptions& options, const ServeCheckFindings& checkFindings, std::FILE* out, std::FILE* err) {
    std::optional<uint32_t> address = ParseIpv4(options.bind);
    if (!address) {
        Note(err, FormatText(text::kBadAddress, {options.bind}));
        return 2;
    }
    ServedFolder folder;
    if (!folder.Open(options.folder)) {
        Note(err, FormatText(text::kCannotOpen, {options.folder}));
        return 1;
    }
    std::vector<std::string> descriptors;
    std::optional<std::string> packed;
    bool extracted = false;
    // The names end in .jad or .cod, so what is no descriptor is a module: a plain one sets
    // extracted, and the first archive is kept for the message.
    for (const std::string& name : ServableFiles(folder)) {
        if (IsJadFileName(name)) {
            descriptors.push_back(name);
        } else if (!StartsAsZip(folder, name)) {
            extracted = true;
        } else if (!packed) {
            packed = name;
        }
    }
    if (descriptors.empty()) {
        Note(err, FormatText(text::kNoDescriptor, {options.folder, options.folder}));
        return 1;
    }
    // One plain module is enough to go on, even beside an archive.
    if (packed && !extracted) {
        Note(err, FormatText(text::kPackedOnly, {options.folder, *packed, options.folder}));
        return 1;
    }
    // Findings are shown but do not stop the server. An empty function skips the check.
    if (checkFindings)
        for (const std::string& finding : checkFindings(options.folder)) Say(err, finding);

    if (!StartNetworking()) {
        Note(err, text::kNoNetwork.Get());
        return 1;
    }
    // Listen fills in the port really used, which differs from the option when that is 0, so the
    // URLs are built from this one.
    uint16_t port = 0;
    std::string reason;
    SocketHandle listener = Listen(*address, static_cast<uint16_t>(options.port), port, reason);
    if (listener == kNoSocket) {
        Note(err, FormatText(text::kCannotListen, {options.bind, std::to_string(options.port), reason}));
        return 1;
    }
    // In place before the URLs go out, so that a stop right after them is clean.
    ClearStopRequest();
    InstallStopHandlers();
    std::vector<std::string> hosts;
    // The address that stands for all interfaces is of no use in a URL, so each local address gets
    // its own line.
    if (options.bind == "0.0.0.0") hosts = LocalIpv4Addresses();
    else hosts.push_back(options.bind);
    if (hosts.empty()) hosts.push_back("127.0.0.1");
    for (const std::string& host : hosts)
        Say(out, "http://" + host + ":" + std::to_string(port) + "/" + PercentEncode(descriptors.front()));
    Note(err, FormatText(text::kServing, {options.folder}));

    Server server{folder, listener, err};
    auto work = [&server] { Work(server); };
    // When the threads cannot be started, this thread does the work alone, one connection at a
    // time.
    if (!platform::RunOnThreads(static_cast<unsigned>(kWorkers), work)) work();
    RemoveStopHandlers();
    CloseSocket(listener);
    Note(err, text::kStopped.Get());
    return 0;
}

int ServeCommand(const std::vector<std::string>& words, const ServeCheckFindings& checkFindings) {
    static const std::vector<OptionRule> kOptions = {JADGEN_COMMON_OPTIONS, {"--port", true}, {"--bind", true}};
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(words, kOptions, parsed, error)) return UsageError(error, text::kUsage.Get());
    // Comes before the folder is asked for, so that --help alone is enough.
    if (parsed.Has("--help")) return PrintCommandHelp(text::kUsage.Get());
    if (parsed.Has("--version")) return PrintVersion();
    if (parsed.operands.size() > 1) return UsageError(jadgen_texts::kOneFolderOnly.Get(), text::kUsage.Get());
    if (parsed.operands.empty() || parsed.operands[0].empty()) {
        return UsageError(jadgen_texts::kFolderMissing.Get(), text::kUsage.Get());
    }
    ServeOptions options;
    if (std::optional<std::string> port = parsed.Last("--port")) {
        std::optional<int> number = ParsePort(*port);
        if (!number) return UsageError(FormatText(text::kBadPort, {*port}), text::kUsage.Get());
        options.port = *number;
    }
    if (std::optional<std::string> bind = parsed.Last("--bind")) {
        // RunServe checks the address again, but only here does a bad one bring the usage text
        // with it.
        if (!ParseIpv4(*bind)) return UsageError(FormatText(text::kBadAddress, {*bind}), text::kUsage.Get());
        options.bind = *bind;
    }
    options.folder = parsed.operands[0];
    return RunServe(options, checkFindings, stdout, stderr);
}
