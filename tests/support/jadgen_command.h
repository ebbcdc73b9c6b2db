// How the command-line tests reach jadgen: JADGEN_COMMAND, when set, names
// the program to run instead of the one built beside the tests (for
// instance "wine /path/jadgen.exe"); JADGEN_WINE_PATHS=1 then passes
// folders as the Windows program sees them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>  // environ

namespace testing_support {

inline bool WinePaths() {
    const char* wine = std::getenv("JADGEN_WINE_PATHS");
    return wine && std::string(wine) == "1";
}

// A folder as the program under test names it.
inline std::string Shown(const std::filesystem::path& path) {
    if (!WinePaths()) return path.string();
    std::string windows = "Z:" + path.string();
    for (char& ch : windows)
        if (ch == '/') ch = '\\';
    return windows;
}

// The words that start the program; `built` when JADGEN_COMMAND is not set.
inline std::vector<std::string> JadgenCommand(const std::string& built) {
    std::vector<std::string> words;
    if (const char* command = std::getenv("JADGEN_COMMAND")) {
        std::istringstream in(command);
        for (std::string word; in >> word;) words.push_back(word);
    } else {
        words.push_back(built);
    }
    return words;
}

// The environment of this process with the language settings replaced by
// `language` ("NAME=value" each).
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& language) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        std::string_view name = variable.substr(0, variable.find('='));
        if (name != "LANGUAGE" && name != "LC_ALL" && name != "LC_MESSAGES" && name != "LANG")
            variables.emplace_back(variable);
    }
    variables.insert(variables.end(), language.begin(), language.end());
    return variables;
}

inline const std::vector<std::string> kEnglish = {"LANG=en_US.UTF-8"};

}  // namespace testing_support
