// jadgen serve as a handheld and a user meet it: the real program in a
// process of its own, on loopback, and clients that talk HTTP over plain
// sockets. JADGEN_COMMAND and JADGEN_WINE_PATHS work as for jadgen_tests,
// to run jadgen.exe under Wine.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "jadgen/serve.h"
#include "jadgen/serve_http.h"
#include "jadgen/serve_os.h"
#include "tests/support/jadgen_command.h"
#include "tests/support/temp_dir.h"


namespace {

using testing_support::JadgenCommand;
using testing_support::ReadFile;
using testing_support::Shown;
using testing_support::TempDir;
using testing_support::WinePaths;
using testing_support::WriteFile;

// The words that start the program under test, possibly with a runner such as Wine in front.
// Process puts its own arguments after them, so every test that runs a jadgen process starts it
// the same way.
std::vector<std::string> Command() { return JadgenCommand(JADGEN_PATH); }

// Bytes that are not a zip archive, different for each seed.
std::string ModuleBytes(size_t size, unsigned seed) {
    // The size must be at least 1, because the first byte is overwritten below.
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every run and
    // machine.
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // cycle.
        byte = static_cast<char>(state >> 24);
    }
    bytes[0] = 'D';  // not "PK"
    return bytes;
}

// A jadgen process with its standard output read through a pipe and its
// standard error kept in a file.
class Process {
public:
    // Starts the child at once. When the spawn fails, m_pid stays -1 and the pipe has no writer,
    // so ReadLine returns an empty line straight away instead of waiting.
    explicit Process(std::vector<std::string> args) {
        std::vector<std::string> words = Command();
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings in `words`, which must therefore neither grow nor
        // move until the spawn has returned.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        m_out = out[0];
        errPath = (m_streams / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With an empty standard input the child can't wait for the terminal of whoever runs the
        // tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // File actions run in the order they are added: the write end has to become descriptor 1
        // before both of the pipe's own descriptors are closed in the child.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        // A file needs no reader, so a long request log can't fill up and block the server as an
        // unread pipe would.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The server's own lines in English, whatever this machine's locale.
        std::vector<std::string> variables = testing_support::EnvironmentWith(testing_support::kEnglish);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        // The spawn call looks a bare program name up in PATH. It reports failure through its
        // return value and may leave the pid unspecified, hence the reset to -1.
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent holds a write end, the pipe never reaches its end, and ReadLine would
        // wait out its 60 s after the child has exited.
        close(out[1]);
    }
    // Ends a child that the test did not wait for, for example after a failed assertion. SIGKILL
    // can't be ignored, so the blocking waitpid returns, and it leaves no zombie behind.
    ~Process() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The next line of standard output; empty at its end or after 60 s.
    std::string ReadLine() {
        // Buffered text is searched before the pipe is read, since one read may bring several
        // lines: after "a\nb\n" the first call returns "a" and the second finds "b" without
        // touching the pipe.
        for (;;) {
            size_t end = m_pending.find('\n');
            if (end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                // A Windows program may end its lines with "\r\n"; without this the carriage
                // return would end up in the URL.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            pollfd entry{m_out, POLLIN, 0};
            if (poll(&entry, 1, 60'000) <= 0) return "";
            char chunk[512];
            ssize_t count = read(m_out, chunk, sizeof chunk);
            // Text after the last newline is not returned when the output ends; it stays in
            // m_pending.
            if (count <= 0) return "";
            m_pending.append(chunk, static_cast<size_t>(count));
        }
    }

    // The exit status, after `signal` when one is given; -1 when it ended
    // otherwise or did not end within 60 s.
    int Wait(int signal = 0) {
        // Zero means no signal: the call then only waits for the process to end by itself.
        if (signal) kill(m_pid, signal);
        // 600 rounds of 100 ms make the 60 s. Polling with WNOHANG lets a hung server fail its
        // test rather than hang the whole run.
        for (int tick = 0; tick < 600; ++tick) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Once reaped, the pid may be given to another process, so it is forgotten here to
                // keep the destructor from killing a stranger. The exit status can therefore be
                // had only once.
                m_pid = -1;
                // Death by a signal gives -1, so a server that was killed instead of stopping in
                // order never passes for exit status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    // Reads the file anew on each call. While the process runs this is only what it has written so
    // far; call Wait first to see the whole text.
    std::string Err() const { return ReadFile(errPath); }

    std::string errPath;

private:
    // Members are destroyed after the destructor's body has run, so the child is already gone when
    // the directory holding its error file goes.
    TempDir m_streams;
    // Above zero only while there is a child to signal and reap.
    pid_t m_pid = -1;
    int m_out = -1;
    // Bytes read from the pipe beyond the last line handed out.
    std::string m_pending;
};

// Tests look headers up with operator[], which yields an empty string for one that was not sent,
// so a missing header fails its comparison. A repeated header keeps its last value.
struct Response {
    int status = 0;  // 0: no answer
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// A blocking connection to the loopback address, or -1 when it is refused. The caller closes the
// descriptor.
int Connect(int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounds every recv to 30 s, so ReadToEnd returns even when the server neither answers nor
    // closes.
    timeval timeout{30, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// True only when the whole text was accepted in one call. MSG_NOSIGNAL turns writing to a closed
// connection into a false result; otherwise SIGPIPE would end the test program.
bool SendText(int socket, const std::string& text) {
    return send(socket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Every byte until the server closes, or the receive times out.
std::string ReadToEnd(int socket) {
    // Closing, an error and the timeout all end the loop alike. On a connection the server keeps
    // alive, this takes the full receive timeout.
    std::string bytes;
    char chunk[65536];
    for (ssize_t count; (count = recv(socket, chunk, sizeof chunk, 0)) > 0;) bytes.append(chunk, static_cast<size_t>(count));
    return bytes;
}

// The responses in `bytes`, one after another; heads[i] tells that the
// i-th answers a HEAD, and so has no body.
std::vector<Response> ParseResponses(std::string bytes, const std::vector<bool>& heads = {}) {
    std::vector<Response> responses;
    // Parsing stops quietly at an unfinished head or at bytes that don't begin a response, so
    // callers check how many responses came back.
    while (!bytes.empty()) {
        size_t end = bytes.find("\r\n\r\n");
        if (end == std::string::npos) break;
        Response response;
        std::istringstream lines(bytes.substr(0, end));
        std::string line;
        std::getline(lines, line);
        // Searching backwards from position 0 is a prefix test. The prefix is 9 characters long,
        // so the number is read from offset 9: "HTTP/1.1 404 Not Found" gives 404.
        if (line.rfind("HTTP/1.1 ", 0) != 0) break;
        response.status = std::atoi(line.c_str() + 9);
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t colon = line.find(": ");
            std::string name = line.substr(0, colon);
            // Header names are case-insensitive in HTTP; lowering them lets tests look them up
            // under one spelling.
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            response.headers[name] = line.substr(colon + 2);
        }
        // Drops the head with its four-byte blank-line ending, so `bytes` now starts at the body.
        bytes.erase(0, end + 4);
        bool head = responses.size() < heads.size() && heads[responses.size()];
        // The answer to a HEAD states the length a GET would have without sending a body. Taking
        // that length at its word would swallow the start of the next response.
        size_t length = head ? 0 : std::stoul(response.headers["content-length"]);
        response.body = bytes.substr(0, length);
        // A body cut short by the server comes out shorter than its Content-Length, which tests
        // notice by comparing the two.
        bytes.erase(0, std::min(length, bytes.size()));
        responses.push_back(response);
    }
    return responses;
}

// One request on a connection of its own, written as given.
Response Exchange(int port, const std::string& request, bool head = false) {
    // The request should be one after which the server closes: it asks for that, is HTTP/1.0, or
    // is refused. Otherwise the answer arrives only after the receive timeout. A failed connection
    // and an unreadable answer both give status 0.
    int socket = Connect(port);
    if (socket < 0) return {};
    SendText(socket, request);
    std::vector<Response> responses = ParseResponses(ReadToEnd(socket), {head});
    close(socket);
    return responses.empty() ? Response{} : responses.front();
}

// The target goes out exactly as given, neither encoded nor normalised, so tests can send
// "/../outside.cod" or a stray backslash that an ordinary HTTP client might tidy up.
Response Get(int port, const std::string& target, const std::string& method = "GET") {
    return Exchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                    method == "HEAD");
}

// A server on a free loopback port for the life of the object.
class Server {
public:
    // Returns once the server has printed its first line or its output has ended, so a test can
    // connect right after construction without a delay.
    explicit Server(const std::filesystem::path& folder, std::vector<std::string> extra = {})
        : m_process([&] {
              // Port 0 lets the system choose, so tests running side by side don't collide. One
              // option is given with "=" and the other as two words, which exercises both forms.
              std::vector<std::string> args = {"serve", "--port=0", "--bind", "127.0.0.1"};
              args.insert(args.end(), extra.begin(), extra.end());
              args.push_back(Shown(folder));
              return args;
          }()) {
        url = m_process.ReadLine();
        size_t colon = url.find(':', 7);
        size_t slash = url.find('/', 7);
        // If the line is anything else, port stays 0, which the tests take as the sign that the
        // server did not start.
        if (url.rfind("http://127.0.0.1:", 0) == 0 && slash != std::string::npos) {
            port = std::atoi(url.c_str() + colon + 1);
            path = url.substr(slash);
        }
    }

    // Wine turns SIGINT into the console's Ctrl-C; its SIGTERM ends a
    // program without a word to it.
    int Stop() { return m_process.Wait(WinePaths() ? SIGINT : SIGTERM); }
    std::string Err() const { return m_process.Err(); }

    // The first line the server printed, empty when it printed none.
    std::string url;
    std::string path;  // of the first descriptor
    int port = 0;

private:
    Process m_process;
};

// Kept in a vector rather than a map, so the order in the descriptor and any repeated names
// survive.
struct Attribute {
    std::string name;
    std::string value;
};

std::vector<Attribute> DescriptorAttributes(const std::string& descriptor) {
    std::vector<Attribute> attributes;
    std::istringstream lines(descriptor);
    for (std::string line; std::getline(lines, line);) {
        size_t colon = line.find(": ");
        // Splits at the first ": " only, so a value may hold another one: "A: b: c" gives "b: c".
        // Lines without the separator are skipped.
        if (colon != std::string::npos) attributes.push_back({line.substr(0, colon), line.substr(colon + 2)});
    }
    return attributes;
}

// Every href on a page, in order.
std::vector<std::string> Links(const std::string& page) {
    std::vector<std::string> links;
    for (size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at)) {
        // Steps over the six characters of the search text, which gives the start of the value and
        // also makes the next search move on.
        at += 6;
        links.push_back(page.substr(at, page.find('"', at) - at));
    }
    return links;
}

// What the handheld's browser does with the page at "/": opens the link
// named `descriptorName`, then fetches each module the descriptor names,
// relative to the descriptor's URL, and checks it as the installer does.
// The number of modules installed, each checked against the folder.
int InstallAsHandheld(int port, const std::filesystem::path& folder, const std::string& descriptorName) {
    Response page = Get(port, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    std::string href;
    for (const std::string& link : Links(page.body)) {
        std::string decoded;
        // Names are compared decoded, so the test doesn't depend on which characters the server
        // chooses to escape, while href keeps the escaped form that the request needs.
        if (serve::PercentDecode(link, decoded) && decoded == descriptorName) href = link;
    }
    EXPECT_FALSE(href.empty()) << page.body;
    // The expectation above only records a failure, so without this return the code would go on to
    // request "/".
    if (href.empty()) return 0;
    std::string descriptorUrl = "/" + href;  // relative to "/"
    Response descriptor = Get(port, descriptorUrl);
    EXPECT_EQ(descriptor.status, 200);
    EXPECT_EQ(descriptor.headers["content-type"], "text/vnd.sun.j2me.app-descriptor");
    EXPECT_EQ(descriptor.headers["content-length"], std::to_string(descriptor.body.size()));
    EXPECT_EQ(descriptor.body, ReadFile(folder / descriptorName));

    // Sizes by the suffix of their attribute. "RIM-COD-Size" has 12 characters and "RIM-COD-URL"
    // 11, so "RIM-COD-Size-1" and "RIM-COD-URL-1" both leave "-1" and meet under that key; without
    // a suffix the key is empty.
    std::map<std::string, std::string> sizes;
    for (const Attribute& attribute : DescriptorAttributes(descriptor.body))
        if (attribute.name.rfind("RIM-COD-Size", 0) == 0) sizes[attribute.name.substr(12)] = attribute.value;
    int installed = 0;
    for (const Attribute& attribute : DescriptorAttributes(descriptor.body)) {
        if (attribute.name.rfind("RIM-COD-URL", 0) != 0) continue;
        // Resolves the name against the descriptor's folder, the part up to the last slash. The
        // descriptor holds the plain name, so it is escaped here: left as it is, the "#" in "软件
        // #1.cod" would start a URL fragment.
        std::string moduleUrl = descriptorUrl.substr(0, descriptorUrl.rfind('/') + 1) + serve::PercentEncode(attribute.value);
        Response module = Get(port, moduleUrl);
        EXPECT_EQ(module.status, 200) << moduleUrl;
        EXPECT_EQ(module.headers["content-type"], "application/vnd.rim.cod");
        // A module with a URL attribute but no size attribute looks up an empty string here and
        // fails, so the two sets must match.
        EXPECT_EQ(module.headers["content-length"], sizes[attribute.name.substr(11)]);
        EXPECT_EQ(std::to_string(module.body.size()), sizes[attribute.name.substr(11)]);
        // Compared inside EXPECT_TRUE so that a failure names the module instead of printing its
        // binary contents.
        EXPECT_TRUE(module.body == ReadFile(folder / attribute.value)) << attribute.value;
        ++installed;
    }
    return installed;
}

// Runs the generator on the folder and waits for it. An ASSERT in a helper leaves only the helper:
// the calling test goes on, with the failure recorded.
void Generate(const std::filesystem::path& folder, std::vector<std::string> options) {
    options.push_back(Shown(folder));
    Process generate(options);
    ASSERT_EQ(generate.Wait(), 0) << generate.Err();
}

// Takes the whole path from generating to installing, with names that need escaping: non-ASCII
// letters, a space and "#". The modules include one of a single byte, and the generated descriptor
// must lead to all three.
TEST(ServeCommand, HandheldInstallsWhatTheDescriptorNames) {
    TempDir folder;
    WriteFile(folder / "软件 #1.cod", ModuleBytes(150'000, 1));
    WriteFile(folder / "软件 #1-1.cod", ModuleBytes(70'001, 2));
    WriteFile(folder / "软件 #1-2.cod", ModuleBytes(1, 3));
    Generate(folder.path(), {"--name", "软件 #1"});
    // A name that must be escaped on the page; it comes first in the list.
    WriteFile(folder / "a&b'.jad", "RIM-COD-URL: 软件 #1-2.cod\nRIM-COD-Size: 1");

    Server server(folder.path());
    ASSERT_NE(server.port, 0) << server.Err();
    // The address printed at the start leads to the first descriptor in the list, already escaped:
    // "&" is %26 and "'" is %27.
    EXPECT_EQ(server.path, "/a%26b%27.jad");
    // The same name is escaped in two ways: for a URL inside href, and for HTML in the visible
    // text.
    EXPECT_NE(Get(server.port, "/").body.find("<a href=\"a%26b%27.jad\">a&amp;b&#39;.jad</a>"), std::string::npos);
    EXPECT_EQ(InstallAsHandheld(server.port, folder.path(), "软件 #1.jad"), 3);
    EXPECT_EQ(InstallAsHandheld(server.port, folder.path(), "a&b'.jad"), 1);

    // Written again, the descriptor is served as it now is.
    Generate(folder.path(), {"--name", "软件 #1", "--app-version", "2.5"});
    std::string descriptorTarget = "/";
    descriptorTarget += serve::PercentEncode("软件 #1.jad");
    EXPECT_NE(Get(server.port, descriptorTarget).body.find("MIDlet-Version: 2.5\n"), std::string::npos);
    EXPECT_EQ(InstallAsHandheld(server.port, folder.path(), "软件 #1.jad"), 3);

    // Stopping comes before reading the log, so that the last lines are in the file. Status 0
    // shows that the server ended by itself on the signal.
    EXPECT_EQ(server.Stop(), 0);
    std::string log = server.Err();
    // The log shows the target in its escaped form, followed by the status and the number of body
    // bytes.
    EXPECT_NE(log.find(" 127.0.0.1 GET /%E8%BD%AF%E4%BB%B6%20%231.cod 200 150000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("jadgen serve: stopped\n"), std::string::npos) << log;
}

// Each refused name is checked for 404, and the folder is filled so that many of them would reach
// something real if links, subfolders or parent folders were followed.
TEST(ServeCommand, AnswersOnlyForFilesStandingInTheFolder) {
    TempDir place;
    std::filesystem::path folder = place / "apps";
    std::filesystem::create_directories(folder / "sub");
    WriteFile(folder / "Demo.jad", "RIM-COD-URL: Demo.cod\nRIM-COD-Size: 5");
    WriteFile(folder / "Demo.cod", "DEMO!");
    WriteFile(folder / "notes.txt", "private");
    WriteFile(folder / "sub" / "Inner.cod", "inner");
    WriteFile(place / "outside.cod", "secret");
    // A directory bearing a module's extension: the name alone must not be enough to have it
    // served.
    std::filesystem::create_directory(folder / "folder.cod");
    // Wine shows a Unix link to a file as the file itself (Windows' own
    // links are reparse points, which are refused): there these names are
    // only missing.
    if (!WinePaths()) {
        std::filesystem::create_symlink(place / "outside.cod", folder / "link.cod");
        std::filesystem::create_symlink("../outside.cod", folder / "relative.jad");
    }
    std::filesystem::create_directory_symlink(place.path(), folder / "up");
    // Opening a pipe for reading normally blocks until somebody writes, so this also checks that
    // the server gets past such an entry without hanging.
    ASSERT_EQ(mkfifo((folder / "pipe.cod").c_str(), 0600), 0);

    Server server(folder);
    ASSERT_NE(server.port, 0) << server.Err();
    // Targets are decoded exactly once: "/De%6Do.cod" finds Demo.cod, while "%252e" becomes the
    // literal text "%2e" and matches no file. Methods are case-sensitive, so "get" is refused with
    // 405 like POST.
    const struct {
        const char* method;
        const char* target;
        int status;
    } cases[] = {
        {"GET", "/Demo.cod", 200},
        {"GET", "/Demo.jad?from=handheld", 200},
        {"GET", "/De%6Do.cod", 200},
        {"GET", "/notes.txt", 404},
        {"GET", "/missing.cod", 404},
        {"GET", "/sub", 404},
        {"GET", "/sub/", 404},
        {"GET", "/sub/Inner.cod", 404},
        {"GET", "/sub%2FInner.cod", 404},
        {"GET", "/folder.cod", 404},
        {"GET", "/link.cod", 404},
        {"GET", "/relative.jad", 404},
        {"GET", "/up/outside.cod", 404},
        {"GET", "/pipe.cod", 404},
        {"GET", "/../outside.cod", 404},
        {"GET", "/%2e%2e/outside.cod", 404},
        {"GET", "/..%2Foutside.cod", 404},
        {"GET", "/%2E%2E%2Foutside.cod", 404},
        {"GET", "/%252e%252e%252Foutside.cod", 404},
        {"GET", "/..%5Coutside.cod", 404},
        {"GET", "/..\\outside.cod", 404},
        {"GET", "/sub\\Inner.cod", 404},
        {"GET", "/./Demo.cod", 404},
        {"GET", "//Demo.cod", 404},
        {"GET", "/Demo.cod%00.txt", 404},
        {"GET", "/Demo.cod%", 404},
        {"GET", "/Demo.co%zz", 404},
        {"GET", "http://127.0.0.1/Demo.cod", 404},
        {"POST", "/Demo.cod", 405},
        {"PUT", "/Demo.jad", 405},
        {"DELETE", "/Demo.jad", 405},
        {"OPTIONS", "*", 405},
        {"get", "/Demo.cod", 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        Response response = Get(server.port, c.target, c.method);
        EXPECT_EQ(response.status, c.status);
        // Checked for refusals as well as for files: a handheld that cached either would miss a
        // rebuilt application.
        EXPECT_EQ(response.headers["cache-control"], "no-store");
        // Uses count because operator[] would add the header it is asked about. No target may be
        // answered with a redirect, not even "/sub" or "//Demo.cod".
        EXPECT_EQ(response.headers.count("location"), 0u);
        EXPECT_EQ(response.headers["content-length"], std::to_string(response.body.size()));
        if (c.status == 200) {
            EXPECT_TRUE(response.body == "DEMO!" || response.body.starts_with("RIM-COD-URL"));
        }
        if (c.status == 405) {
            EXPECT_EQ(response.headers["allow"], "GET, HEAD");
        }
    }

    // HEAD must report the headers of the matching GET, here the five bytes of "DEMO!", without
    // sending them.
    Response head = Get(server.port, "/Demo.cod", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], "5");
    EXPECT_EQ(head.headers["content-type"], "application/vnd.rim.cod");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(Get(server.port, "/", "HEAD").headers["content-type"], "text/html; charset=utf-8");

    // The page lists the descriptor standing in the folder, not the one behind a link.
    EXPECT_EQ(Links(Get(server.port, "/").body), std::vector<std::string>{"Demo.jad"});

    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServeCommand, MalformedAndOversizedRequests) {
    TempDir folder;
    WriteFile(folder / "Demo.jad", "RIM-COD-URL: Demo.cod\nRIM-COD-Size: 0");
    Server server(folder.path());
    ASSERT_NE(server.port, 0) << server.Err();
    // The requests are std::string because one contains a zero byte, which would cut a C string
    // short. The 9000-byte header goes past the limit on a head and gets its own status, 431. The
    // last case shows what is tolerated: a blank line in front and bare "\n" endings.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET /Demo.jad\r\n\r\n", 400},
        {"GET /Demo.jad HTTP/2.0\r\n\r\n", 400},
        {"GET  /Demo.jad HTTP/1.1\r\n\r\n", 400},
        {"GET /Demo.jad HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"GET /Demo.jad HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", 400},
        {"GET /Demo.jad HTTP/1.1\r\nHost: x\r\nX: a" + std::string(1, '\0') + "b\r\n\r\n", 400},
        {"GET /Demo.jad HTTP/1.1\r\nX: " + std::string(9000, 'x') + "\r\n\r\n", 431},
        {"\r\nGET /Demo.jad HTTP/1.0\n\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 40));
        // Most of these don't ask for the connection to be closed. A server that kept it open
        // after refusing would make Exchange wait out its 30 s timeout.
        EXPECT_EQ(Exchange(server.port, c.request).status, c.status);
    }
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServeCommand, OneConnectionCarriesSeveralRequests) {
    TempDir folder;
    WriteFile(folder / "Demo.jad", "descriptor");
    WriteFile(folder / "Demo.cod", "module");
    Server server(folder.path());
    ASSERT_NE(server.port, 0) << server.Err();
    int socket = Connect(server.port);
    // Sent at once; the last asks to close, and a body ends the connection after its answer.
    ASSERT_TRUE(SendText(socket,
                         "GET /Demo.jad HTTP/1.1\r\nHost: x\r\n\r\n"
                         "HEAD /Demo.cod HTTP/1.1\r\nHost: x\r\n\r\n"
                         "GET /Demo.cod HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nGET "
                         "GET /never HTTP/1.1\r\n\r\n"));
    // The flags follow the order of sending. The second answer states a length of 6 with no body,
    // and the parser needs the flag to find the third.
    std::vector<Response> responses = ParseResponses(ReadToEnd(socket), {false, true, false});
    close(socket);
    // Three answers, not four: the server closes after the request that carries a body, so neither
    // its four body bytes nor the "/never" request behind them is taken as a new request. ASSERT
    // guards the indexing below.
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_EQ(responses[0].body, "descriptor");
    EXPECT_EQ(responses[0].headers["connection"], "keep-alive");
    EXPECT_EQ(responses[1].headers["content-length"], "6");
    EXPECT_EQ(responses[1].body, "");
    EXPECT_EQ(responses[2].body, "module");
    EXPECT_EQ(responses[2].headers["connection"], "close");
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServeCommand, SilentClientsDoNotHoldTheOthersBack) {
    TempDir folder;
    WriteFile(folder / "Demo.jad", "descriptor");
    Server server(folder.path());
    ASSERT_NE(server.port, 0) << server.Err();
    // More connections that say nothing than the server has workers; one
    // that half-sends its head and one that goes away mid-request.
    std::vector<int> silent;
    // These stay open while the real request is made, so a worker tied to each silent connection
    // would leave none for it.
    for (int i = 0; i < 48; ++i) silent.push_back(Connect(server.port));
    int half = Connect(server.port);
    SendText(half, "GET /Demo.jad HT");
    int gone = Connect(server.port);
    SendText(gone, "GET /Demo.jad HTTP/1.1\r\n");
    close(gone);

    int socket = Connect(server.port);
    // Replaces the 30 s set by Connect. An answer that came only after the server had dropped the
    // silent clients would be too late and show up as no response.
    timeval shortWait{5, 0};  // well inside the server's 10 s for a head
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &shortWait, sizeof shortWait);
    SendText(socket, "GET /Demo.jad HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::vector<Response> responses = ParseResponses(ReadToEnd(socket));
    close(socket);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].body, "descriptor");
    for (int s : silent) close(s);
    close(half);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServeCommand, DoesNotStartWithoutSomethingToInstall) {
    // A descriptor and at least one module that isn't a packed archive are needed.
    // "Demo.txt.jad.bak" doesn't count as a descriptor. The archive bytes are given with their
    // length of 8, and a file holding just "PK" is too short to be taken for an archive.
    const struct {
        const char* why;
        std::vector<std::pair<std::string, std::string>> files;
        bool starts;
    } cases[] = {
        {"nothing", {}, false},
        {"modules, no descriptor", {{"Demo.cod", "DEMO"}, {"Demo.txt.jad.bak", "x"}}, false},
        {"packed archive only", {{"Demo.jad", "d"}, {"Demo.cod", std::string("PK\x03\x04rest", 8)}}, false},
        {"packed archive and extracted modules",
         {{"Demo.jad", "d"}, {"Demo.cod", std::string("PK\x03\x04rest", 8)}, {"Demo-1.cod", "DEMO"}},
         true},
        {"descriptor, short module", {{"Demo.jad", "d"}, {"Demo.cod", "PK"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir folder;
        for (const auto& [name, bytes] : c.files) WriteFile(folder / name, bytes);
        Server server(folder.path());
        if (c.starts) {
            EXPECT_NE(server.port, 0) << server.Err();
            EXPECT_EQ(server.Stop(), 0);
        } else {
            // The output ended without a line, so no address was announced.
            EXPECT_EQ(server.url, "");
            // The server gives up by itself with status 1. Its pid stays reserved until Wait reaps
            // it, so the signal sent first can't reach another process.
            EXPECT_EQ(server.Stop(), 1);
            EXPECT_NE(server.Err().find("run `jadgen " + Shown(folder.path()) + "` first"), std::string::npos)
                << server.Err();
        }
    }
}

TEST(ServeCommand, UsageErrors) {
    TempDir folder;
    WriteFile(folder / "Demo.jad", "d");
    // Covers no folder, an option without its value, ports just outside 0 to 65535 or with
    // trailing letters, addresses that aren't four numbers up to 255, an unknown option, and two
    // folders.
    const std::vector<std::string> cases[] = {
        {},
        {"--port"},
        {"--port", "65536"},
        {"--port=-1"},
        {"--port", "80a"},
        {"--bind", "1.2.3"},
        {"--bind=256.0.0.1"},
        {"--bind", "localhost"},
        {"--colour", "x"},
        {"a", "b"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {"serve"};
        args.insert(args.end(), c.begin(), c.end());
        SCOPED_TRACE(testing::PrintToString(c));
        Process process(args);
        EXPECT_EQ(process.ReadLine(), "");
        // Status 2 is for a wrong command line; a well-formed one whose folder can't be opened
        // ends with 1, as checked after the loop.
        EXPECT_EQ(process.Wait(), 2);
        EXPECT_NE(process.Err().find("Usage: jadgen serve"), std::string::npos);
    }
    Process missing({"serve", "--", Shown(folder / "missing")});
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_NE(missing.Err().find("cannot open the folder"), std::string::npos);
}

// In this process: what the check finds is printed before the server starts.
TEST(RunServe, PrintsTheCheckFindingsFirst) {
    TempDir folder;
    WriteFile(folder / "Demo.jad", "d");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The stream takes over the write end, so closing the stream closes the descriptor and it must
    // not be closed separately.
    std::FILE* outStream = fdopen(out[1], "w");
    std::FILE* errStream = std::tmpfile();
    ServeOptions options{folder.str(), 0, "127.0.0.1"};
    std::string askedFor;
    // Starts at a value that isn't success. The server's thread writes it, and it is read only
    // after the join.
    int status = -1;
    std::thread running([&] {
        status = RunServe(
            options,
            [&](const std::string& checked) {
                askedFor = checked;
                return std::vector<std::string>{"Demo.jad: RIM-COD-Size says 5, Demo.cod holds 6 bytes"};
            },
            outStream, errStream);
        // Closed on the server's thread as soon as RunServe returns, so the reading loop below
        // meets the end of the pipe even if no address was ever printed.
        std::fclose(outStream);
    });
    std::string url;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') url += ch;
    // Sent only after the address line has been read, or the output has ended. It sets the same
    // request a stop signal would, here for the whole test process.
    serve::RequestStop();
    // After the join the server's thread no longer touches status, askedFor or errStream, so they
    // can be read without a lock.
    running.join();
    close(out[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(askedFor, folder.str());
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    // Goes back to the start, and also satisfies the rule that a stream must be repositioned
    // between writing and reading.
    std::rewind(errStream);
    // Zero-filled and read one byte short, so the text always ends in a zero byte.
    char text[512] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, errStream), 0u);
    std::fclose(errStream);
    EXPECT_TRUE(std::string(text).starts_with("Demo.jad: RIM-COD-Size says 5, Demo.cod holds 6 bytes\n")) << text;
}

TEST(ServeHttp, RequestHeads) {
    // Connections persist by default in HTTP/1.1 but not in 1.0, and "close" wins over
    // "keep-alive" in any letter case. A Content-Length of 0 is no body, while a chunked transfer
    // counts as one.
    const struct {
        std::string bytes;
        serve::HeadStatus status;
        bool keepAlive;
        bool hasBody;
    } cases[] = {
        {"GET / HTTP/1.1\r\n", serve::HeadStatus::Incomplete, false, false},
        {"GET / HTTP/1.1\r\n\r\n", serve::HeadStatus::Complete, true, false},
        {"GET / HTTP/1.1\n\n", serve::HeadStatus::Complete, true, false},
        {"GET / HTTP/1.1\r\nConnection: Keep-Alive, CLOSE\r\n\r\n", serve::HeadStatus::Complete, false, false},
        {"GET / HTTP/1.0\r\n\r\n", serve::HeadStatus::Complete, false, false},
        {"GET / HTTP/1.0\r\nconnection: keep-alive\r\n\r\n", serve::HeadStatus::Complete, true, false},
        {"GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", serve::HeadStatus::Complete, true, false},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\n\r\n", serve::HeadStatus::Complete, true, true},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", serve::HeadStatus::Complete, true, true},
        {"GET / HTTP/1.1\r\nX: a\rb\r\n\r\n", serve::HeadStatus::Malformed, false, false},
        {"GET /a b HTTP/1.1\r\n\r\n", serve::HeadStatus::Malformed, false, false},
        {"GET /\x01 HTTP/1.1\r\n\r\n", serve::HeadStatus::Malformed, false, false},
        {"G(T / HTTP/1.1\r\n\r\n", serve::HeadStatus::Malformed, false, false},
        {"GET / HTTP/1.1\r\nX: " + std::string(90, 'x') + "\r\n\r\n", serve::HeadStatus::TooLarge, false, false},
        {"GET / HTTP/1.1\r\nX: " + std::string(120, 'x'), serve::HeadStatus::TooLarge, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        serve::RequestHead head;
        size_t length = 0;
        // The appended text plays the next request on the same connection: `length` must stop
        // before it. With the limit of 100, the 90-character header makes a head of 113 bytes and
        // is too large, and the 120-character one is refused before its end has been seen.
        serve::HeadStatus status = serve::ParseRequestHead(c.bytes + "GET /next", 100, head, length);
        EXPECT_EQ(status, c.status);
        // The other outputs are checked only for a complete head.
        if (status != serve::HeadStatus::Complete) continue;
        EXPECT_EQ(length, c.bytes.size());
        EXPECT_EQ(head.keepAlive, c.keepAlive);
        EXPECT_EQ(head.hasBody, c.hasBody);
    }
}

TEST(ServeHttp, UrlAndPageTexts) {
    std::string decoded;
    // Hex digits may be in either case, "+" is not turned into a space, and "%2541" becomes "%41"
    // without being decoded a second time.
    EXPECT_TRUE(serve::PercentDecode("%E8%bd%AF+%2541", decoded));
    EXPECT_EQ(decoded, "\xE8\xBD\xAF+%41");
    for (const char* bad : {"%", "%4", "a%G1", "%%41"}) EXPECT_FALSE(serve::PercentDecode(bad, decoded)) << bad;
    // The slash is escaped too, so a file name always stays one path segment.
    EXPECT_EQ(serve::PercentEncode("a-b_c.d~e f/g%\xE8"), "a-b_c.d~e%20f%2Fg%25%E8");
    EXPECT_EQ(serve::HtmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    // Unlike PercentEncode it leaves "/" and an existing "%41" alone, so the target stays
    // recognisable. Spaces, line breaks and non-ASCII bytes are escaped, which keeps each request
    // on one log line with its fields apart.
    EXPECT_EQ(serve::LogSafe("/a b\r\n%41\x7F\xE8ok"), "/a%20b%0D%0A%41%7F%E8ok");
}

}  // namespace
