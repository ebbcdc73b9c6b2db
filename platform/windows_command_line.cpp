/*
 * Joins a program path and its arguments into one command line, adding quotes and backslashes
 * where splitting needs them.
 */
#include "platform/windows_command_line.h"

namespace platform {
namespace {

void AppendArgument(std::string& line, const std::string& argument) {
    // An empty argument is quoted, since bare it would vanish between the spaces.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char ch : argument) {
        if (ch == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        line.append(ch == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += ch;
    }
    // The closing quote follows these, so they double: a path ending in one backslash ends in two.
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        line += ' ';
        AppendArgument(line, argument);
    }
    return line;
}

}  // namespace platform
