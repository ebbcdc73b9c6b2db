// The words after a (sub)command: options, each with or without a value,
// and operands. "--name VALUE" and "--name=VALUE" are one option; "--"
// ends the options.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct OptionRule {
    std::string_view name;  // "--name"
    bool takesValue;
    std::string_view shortName = {};  // "-j", or empty
};

struct ParsedArguments {
    // Each option given, by its long name, with every value in order.
    std::map<std::string, std::vector<std::string>, std::less<>> options;
    std::vector<std::string> operands;

    bool Has(std::string_view name) const { return options.find(name) != options.end(); }
    // The last value given for the option.
    std::optional<std::string> Last(std::string_view name) const;
};

// False with `error` set when a word is no known option or a value is missing.
bool ParseArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                    ParsedArguments& parsed, std::string& error);
