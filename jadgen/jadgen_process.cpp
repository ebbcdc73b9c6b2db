/*
 * Starts jadgen, or a program that the caller names, as a child process and collects its exit
 * status and its two streams. The constructor spawns the child with its output sent to files in a
 * temporary folder; Wait reaps it and reads them back. Because the streams are files and not
 * pipes, a child that writes a lot never blocks on a full pipe, and OutputSoFar can read while it
 * runs. RunJadgen does both steps in one call.
 */
#include "jadgen/jadgen_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace {

using testing_support::ReadFile;
using testing_support::WinePaths;

}  // namespace

StartedJadgen::StartedJadgen(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory,
                             const RunSettings& settings) {
    std::string outPath = (m_streams / "out").string();
    std::string errPath = (m_streams / "err").string();
    std::vector<std::string> words =
        settings.ownProgram ? testing_support::JadgenCommand(JADGEN_PATH) : std::vector<std::string>{};
    words.insert(words.end(), args.begin(), args.end());
    // argv and envp point into the strings of words and variables, so neither vector may change
    // from here until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = testing_support::EnvironmentWith(settings.language);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string directory = std::filesystem::absolute(workingDirectory).string();
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    // m_pid stays -1 when the spawn fails, which Wait reports as status -1 and "spawn failed".
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

std::string StartedJadgen::OutputSoFar() const { return ReadFile(m_streams / "out"); }

Outcome StartedJadgen::Wait() {
    if (m_pid < 0) return {-1, "", "spawn failed"};
    int status = 0;
    waitpid(m_pid, &status, 0);
    // A second Wait then returns the failure outcome instead of waiting for a pid that is already
    // reaped.
    m_pid = -1;
    std::string err = ReadFile(m_streams / "err");
    // Wine may add notes of its own on standard error; they start with a hex thread id.
    if (WinePaths()) {
        std::istringstream lines(err);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.find(":fixme:") == std::string::npos && line.find(":err:") == std::string::npos)
                kept += line + "\n";
        err = kept;
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(m_streams / "out"), err};
}

Outcome RunJadgen(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory,
                  const RunSettings& settings) {
    return StartedJadgen(args, workingDirectory, settings).Wait();
}
