/*
 * Sorts a command's words into options and operands in one pass, guided by the caller's rules.
 * Results are added to `parsed` as they are found, so after a failure it holds whatever came
 * before the bad word.
 */
#include "jadgen/arguments.h"

#include "jadgen/texts.h"

std::optional<std::string> ParsedArguments::Last(std::string_view name) const {
    auto found = options.find(name);
    // An option that takes no value has an entry with an empty list: Has finds it, Last gives
    // nullopt.
    if (found == options.end() || found->second.empty()) return std::nullopt;
    return found->second.back();
}

bool ParseArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                    ParsedArguments& parsed, std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string_view word(words[i]);
        // A lone "-" is an operand.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            parsed.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* matched = nullptr;
        std::optional<std::string> inlineValue;
        for (const OptionRule& rule : rules) {
            if (word == rule.name || (!rule.shortName.empty() && word == rule.shortName)) {
                matched = &rule;
            } else if (rule.takesValue && word.starts_with(rule.name) && word.size() > rule.name.size() &&
                       word[rule.name.size()] == '=') {
                matched = &rule;
                inlineValue = std::string(word.substr(rule.name.size() + 1));
            }
            if (matched) break;
        }
        if (!matched) {
            error = FormatText(jadgen_texts::kUnknownOption, {std::string(word)});
            return false;
        }
        // Creates the entry even when no value follows, which is what Has looks for.
        std::vector<std::string>& values = parsed.options[std::string(matched->name)];
        if (!matched->takesValue) continue;
        if (!inlineValue) {
            if (i + 1 >= words.size()) {
                error = FormatText(jadgen_texts::kOptionNeedsValue, {std::string(word)});
                return false;
            }
            // Taken as it stands, even when it begins with "-".
            inlineValue = words[++i];
        }
        values.push_back(*inlineValue);
    }
    return true;
}
