// jadgen FOLDER: what the dialog does when FOLDER is chosen with "..." and
// "生成Jad" is pressed, with the options standing for text typed into the
// boxes first. The dialog itself runs, on the headless side.
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#include <optional>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/resources.h"
#include "jad/generate.h"
#include "platform/afxwin.h"
#include "platform/headless/headless_window_system.h"
#include "platform/services.h"

namespace {

constexpr const char* kUsage =
    "Usage: jadgen [OPTION]... FOLDER\n"
    "Write the JAD descriptor for the .cod files in FOLDER, as the Moltravik dialog\n"
    "does when FOLDER is chosen and \"生成Jad\" is pressed.\n"
    "\n"
    "Each option stands for text typed into its box before the button is pressed:\n"
    "  --name TEXT          software name (proposed from the first .cod file name)\n"
    "  --app-version TEXT   software version (1.0)\n"
    "  --description TEXT   software description (Moltravik)\n"
    "  --vendor TEXT        vendor (Moltravik)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show jadgen's version and exit\n"
    "\n"
    "The dialog's messages go to standard output (success) and standard error\n"
    "(everything else), one a line. Exit status: 0 when the descriptor was\n"
    "written, 1 when it was not, 2 for a usage error.\n";

struct TypedText {
    int controlId;
    CString text;
};

struct Invocation {
    CString folder;
    std::vector<TypedText> typed;
};

enum class ParseResult { Run, Help, Version, UsageError };

ParseResult Parse(int argc, char** argv, Invocation& invocation, std::string& error) {
    static const struct {
        const char* option;
        int controlId;
    } kTextOptions[] = {
        {"--name", IDC_NAME},
        {"--app-version", IDC_VERSION},
        {"--description", IDC_DESCRIPTION},
        {"--vendor", IDC_VENDOR},
    };
    std::optional<CString> folder;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "-h" || arg == "--help") return ParseResult::Help;
            if (arg == "--version") return ParseResult::Version;
            bool known = false;
            for (const auto& option : kTextOptions) {
                std::string_view name(option.option);
                if (arg == name) {
                    if (i + 1 >= argc) {
                        error = "option " + std::string(name) + " needs a value";
                        return ParseResult::UsageError;
                    }
                    invocation.typed.push_back({option.controlId, argv[++i]});
                    known = true;
                } else if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
                    invocation.typed.push_back({option.controlId, CString(arg.substr(name.size() + 1))});
                    known = true;
                }
                if (known) break;
            }
            if (!known) {
                error = "unknown option " + std::string(arg);
                return ParseResult::UsageError;
            }
            continue;
        }
        if (folder) {
            error = "only one FOLDER may be given";
            return ParseResult::UsageError;
        }
        folder = CString(arg);
    }
    if (!folder || folder->IsEmpty()) {
        error = "FOLDER is missing";
        return ParseResult::UsageError;
    }
    invocation.folder = *folder;
    return ParseResult::Run;
}

#if defined(_WIN32)
class ConsoleOutputInUtf8 {
public:
    ConsoleOutputInUtf8() : m_previous(GetConsoleOutputCP()) {
        if (m_previous) SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleOutputInUtf8() {
        if (m_previous) SetConsoleOutputCP(m_previous);
    }
    ConsoleOutputInUtf8(const ConsoleOutputInUtf8&) = delete;
    ConsoleOutputInUtf8& operator=(const ConsoleOutputInUtf8&) = delete;

private:
    UINT m_previous;
};
#endif

void PrintLine(FILE* stream, const CString& text) {
    std::fwrite(text.bytes().data(), 1, text.bytes().size(), stream);
    std::fputc('\n', stream);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes on every system: no CR before each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 texts only in code page 65001; its own comes back at exit.
    ConsoleOutputInUtf8 consoleInUtf8;
#endif
    Invocation invocation;
    std::string error;
    switch (Parse(argc, argv, invocation, error)) {
    case ParseResult::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case ParseResult::Version:
        std::printf("jadgen (Moltravik) %s\n", MOLTRAVIK_VERSION);
        return 0;
    case ParseResult::UsageError:
        std::fprintf(stderr, "jadgen: %s\n%s", error.c_str(), kUsage);
        return 2;
    case ParseResult::Run:
        break;
    }

    // The folder browser answers with a full path.
    CString folder = platform::CurrentServices().AbsolutePath(invocation.folder);
    bool written = false;

    platform::HeadlessWindowSystem side(app::Resources(), "jadgen");
    side.onBrowseForFolder = [&](const CString&, CString& answer) {
        answer = folder;
        return true;
    };
    side.onMessageBox = [&](const CString& text, const CString&) {
        if (IsGenerateSuccess(text)) {
            written = true;
            PrintLine(stdout, text);
        } else {
            PrintLine(stderr, text);
        }
    };
    side.onDialogOpen = [&](platform::HeadlessWindow& window) {
        if (window.Layout().id != IDD_GENERATOR) return;
        window.Click(IDC_BROWSE);
        for (const TypedText& typed : invocation.typed) window.Type(typed.controlId, typed.text);
        window.Click(IDOK);
        window.Click(IDCANCEL);
    };
    platform::RunApplication(side);
    std::fflush(stdout);
    return written ? 0 : 1;
}
