#include "jadgen/console.h"

#include <atomic>
#include <csignal>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "platform/types.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Set by the signal (or console) handler, read by every thread of a run: a
// lock-free atomic is safe for both, where a volatile flag is safe only
// for the thread the signal came to.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool InterruptRequested() { return g_interrupted.load(); }

void PrintLine(std::FILE* stream, const CString& text) {
    std::string line;
    for (char ch : text.bytes()) {
        line += ch;
        if (ch == '\n') line += "  ";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

#if defined(_WIN32)
ConsoleStreams::ConsoleStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    // A console shows the UTF-8 texts only in code page 65001; its own comes back at exit.
    m_previousCodePage = GetConsoleOutputCP();
    if (m_previousCodePage) SetConsoleOutputCP(CP_UTF8);
}

ConsoleStreams::~ConsoleStreams() {
    std::fflush(stdout);
    if (m_previousCodePage) SetConsoleOutputCP(m_previousCodePage);
}

bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

namespace {

BOOL WINAPI NoteInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_interrupted.store(true);
    return TRUE;
}

}  // namespace

void CatchInterrupt() { SetConsoleCtrlHandler(NoteInterrupt, TRUE); }

namespace {

BOOL WINAPI PassInterruptBy(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

void IgnoreInterrupt() { SetConsoleCtrlHandler(PassInterruptBy, TRUE); }
#else
ConsoleStreams::ConsoleStreams() = default;

ConsoleStreams::~ConsoleStreams() { std::fflush(stdout); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = [](int) { g_interrupted.store(true); };
    sigemptyset(&action.sa_mask);
    // The threads' file calls go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void IgnoreInterrupt() {
    signal(SIGINT, SIG_IGN);
    // A child may start with SIGINT held back; one that came meanwhile is dropped now.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}
#endif
