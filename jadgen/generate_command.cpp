/*
 * Runs Generate on one folder from the command line. The form starts with the values found for the
 * folder, typed options replace them, and RunGenerate does the work, with its messages going
 * through LineSink and its explanations to standard error.
 */
#include "jadgen/generate_command.h"

#include <cstdio>

#include "jad/generate.h"
#include "jadgen/arguments.h"
#include "jadgen/console.h"
#include "jadgen/folder_generate.h"
#include "jadgen/texts.h"
#include "jadgen/usage.h"

namespace {

using namespace jadgen_texts;

// Every message on a line of its own: success to standard output, the rest
// to standard error.
class LineSink final : public GenerateSink {
public:
    // Keeps standard output to success messages, so redirecting it leaves failures visible.
    void ShowMessage(const CString& text, MessageKind kind) override {
        PrintLine(kind == MessageKind::Success ? stdout : stderr, text);
    }
    void EndWaitCursor() override {}
};

}  // namespace

int RunGenerateCommand(const std::vector<std::string>& words, platform::Services& services) {
    static const std::vector<OptionRule> kOptions = {
        JADGEN_COMMON_OPTIONS, {"--name", true}, {"--app-version", true}, {"--description", true}, {"--vendor", true},
        {"--from-cod", false}, {"--sha1", false},
    };
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(words, kOptions, parsed, error)) return UsageError(error, kGenerateUsage);
    // Answered before the operands are counted, so neither needs a folder.
    if (parsed.Has("--help")) return PrintCommandHelp(kGenerateUsage);
    if (parsed.Has("--version")) return PrintVersion();
    if (parsed.operands.size() > 1) return UsageError(kOneFolderOnly.Get(), kGenerateUsage);
    if (parsed.operands.empty() || parsed.operands[0].empty()) return UsageError(kFolderMissing.Get(), kGenerateUsage);

    // The folder browser answers with a full path.
    GenerateForm form = FormForFolder(services, services.AbsolutePath(CString(parsed.operands[0])));
    for (auto [option, field] : {std::pair{"--name", &form.name}, std::pair{"--app-version", &form.version},
                                 std::pair{"--description", &form.description}, std::pair{"--vendor", &form.vendor}}) {
        // Only an option that was given replaces its field; one given with an empty value still
        // does, and empties it.
        if (std::optional<std::string> typed = parsed.Last(option)) *field = CString(*typed);
    }

    GenerateOptions options;
    options.fromCod = parsed.Has("--from-cod");
    // The form alone cannot show where a value came from: a typed version equal to the default
    // looks the same. These flags tell Generate.
    options.nameTyped = parsed.Has("--name");
    options.versionTyped = parsed.Has("--app-version");
    options.sha1 = parsed.Has("--sha1");

    LineSink sink;
    GenerateOutcome outcome = RunGenerate(form, services, sink, options,
                                          [](const CString& text) { PrintLine(stderr, "jadgen: " + text); });
    // Any result but Written gives 1, even one that only left the folder unchanged.
    return outcome.result == GenerateResult::Written ? 0 : 1;
}
