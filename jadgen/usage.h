// Usage errors: jadgen's own line, then the usage of the command.
#pragma once

#include <string>

#include "jadgen/arguments.h"

// Prints "jadgen: ERROR" and the usage on standard error; returns 2.
int UsageError(const std::string& error, const char* usage);

// "jadgen (Moltravik) VERSION" on standard output; returns 0.
int PrintVersion();
// A command's usage, then the list of commands, on standard output; returns 0.
int PrintCommandHelp(const char* usage);

// -h, --help, --version and --lang, which every command takes.
#define JADGEN_COMMON_OPTIONS {"--help", false, "-h"}, {"--version", false}, {"--lang", true}

// ParseArguments, and then the language of the rest of the run from --lang
// when it is given (the last one counts), so that even an error in the
// words after it is worded in that language. False with `error` set for
// any usage error, a --lang that names neither zh nor en among them.
bool ParseCommandArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                           ParsedArguments& parsed, std::string& error);
