// jadgen: the Moltravik dialog's road from folder to descriptor for scripts,
// and what goes beyond the dialog, as subcommands.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jadgen/batch_command.h"
#include "jadgen/batch_worker.h"
#include "jadgen/check_command.h"
#include "jadgen/console.h"
#include "jadgen/generate_command.h"
#include "jadgen/serve.h"
#include "jadgen/texts.h"
#include "jadgen/usage.h"
#include "platform/language.h"
#include "platform/services.h"

namespace {

// The server checks each descriptor as jadgen check does.
int RunServeCommand(const std::vector<std::string>& words, platform::Services& services) {
    return ServeCommand(words, [&services](const std::string& folder) {
        std::vector<std::string> lines;
        CheckFolderFindings(services, CString(folder), lines);
        return lines;
    });
}

// How many of the first words are --lang with its value, which may come
// before the command's name as well as among its options.
size_t LeadingLanguageWords(const std::vector<std::string>& words) {
    size_t at = 0;
    while (at < words.size()) {
        if (words[at].starts_with("--lang=")) {
            at += 1;
        } else if (words[at] == "--lang" && at + 1 < words.size()) {
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    ConsoleStreams streams;
    platform::SetCurrentLanguage(platform::SystemLanguage());
    std::vector<std::string> words(argv + 1, argv + argc);
    platform::Services& services = platform::SystemServices();
    const struct {
        const char* name;
        int (*run)(const std::vector<std::string>&, platform::Services&);
    } kCommands[] = {
        {"generate", RunGenerateCommand},
        {"check", RunCheckCommand},
        {"serve", RunServeCommand},
        {"batch", RunBatchCommand},
        // The batch's own helper, which no help lists.
        {kBatchWorkerCommand, RunBatchWorkerCommand},
    };
    const size_t named = LeadingLanguageWords(words);
    for (const auto& command : kCommands) {
        if (named < words.size() && words[named] == command.name) {
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(named));
            return command.run(words, services);
        }
    }
    return RunGenerateCommand(words, services);
}
