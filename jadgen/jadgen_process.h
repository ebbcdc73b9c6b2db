// jadgen run as a separate process for the tests, its two streams caught.
// JADGEN_COMMAND, when set, names the program to run instead (for instance
// "wine /path/jadgen.exe"); JADGEN_WINE_PATHS=1 then passes folders as the
// Windows program sees them (testing_support::Shown).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/jadgen_command.h"
#include "tests/support/temp_dir.h"

struct Outcome {
    int status;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// How a run is started: its language settings ("NAME=value" each; by
// default a locale that gives Chinese), and whether the first argument is
// the program to run instead of jadgen.
// The settings of a system whose language is Chinese for want of English: a
// C locale on POSIX; under Wine, where a C locale is an English Windows, a
// Chinese one.
inline std::vector<std::string> NoLanguageNamed() {
    return {testing_support::WinePaths() ? "LANG=zh_CN.UTF-8" : "LANG=C.UTF-8"};
}

struct RunSettings {
    std::vector<std::string> language = NoLanguageNamed();
    bool ownProgram = true;
};

Outcome RunJadgen(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory = ".",
                  const RunSettings& settings = {});

// A run that the test waits for itself, to signal it on the way.
class StartedJadgen {
public:
    explicit StartedJadgen(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory = ".",
                           const RunSettings& settings = {});
    pid_t pid() const { return m_pid; }
    // What the program wrote to standard output so far.
    std::string OutputSoFar() const;
    Outcome Wait();

private:
    testing_support::TempDir m_streams;
    pid_t m_pid = -1;
};
