#include "jadgen/usage.h"

#include <cstdio>
#include <optional>

#include "jadgen/texts.h"
#include "platform/language.h"

int UsageError(const std::string& error, const char* usage) {
    std::fprintf(stderr, "jadgen: %s\n%s", error.c_str(), usage);
    return 2;
}

int PrintVersion() {
    std::printf("jadgen (Moltravik) %s\n", MOLTRAVIK_VERSION);
    return 0;
}

int PrintCommandHelp(const char* usage) {
    std::fputs(usage, stdout);
    std::fputs(jadgen_texts::kCommandsUsage, stdout);
    return 0;
}

bool ParseCommandArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                           ParsedArguments& parsed, std::string& error) {
    bool wellFormed = ParseArguments(words, rules, parsed, error);
    if (std::optional<std::string> named = parsed.Last("--lang")) {
        std::optional<platform::Language> language = platform::LanguageNamed(*named);
        if (!language) {
            error = FormatText(jadgen_texts::kBadLanguage, {*named});
            return false;
        }
        if (language != platform::CurrentLanguage() && !wellFormed) {
            // The error was worded before the language was known.
            platform::SetCurrentLanguage(*language);
            ParsedArguments again;
            return ParseArguments(words, rules, again, error);
        }
        platform::SetCurrentLanguage(*language);
    }
    return wellFormed;
}

