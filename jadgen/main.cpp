// jadgen: the Moltravik dialog's road from folder to descriptor for scripts,
// and what goes beyond the dialog, as subcommands.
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
    for (const auto& command : kCommands) {
        if (!words.empty() && words[0] == command.name) {
            words.erase(words.begin());
            return command.run(words, services);
        }
    }
    return RunGenerateCommand(words, services);
}
