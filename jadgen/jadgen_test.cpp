// jadgen as a user runs it: a separate process, its two streams and its
// exit status. JADGEN_COMMAND, when set, names the program to run instead
// (for instance "wine /path/jadgen.exe"); JADGEN_WINE_PATHS=1 then passes
// folders as the Windows program sees them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

extern char** environ;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WriteFileOfSize;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

bool WinePaths() {
    const char* wine = std::getenv("JADGEN_WINE_PATHS");
    return wine && std::string(wine) == "1";
}

// A folder as the program under test names it.
std::string Shown(const std::filesystem::path& path) {
    if (!WinePaths()) return path.string();
    std::string windows = "Z:" + path.string();
    for (char& ch : windows)
        if (ch == '/') ch = '\\';
    return windows;
}

std::vector<std::string> Command() {
    std::vector<std::string> words;
    if (const char* command = std::getenv("JADGEN_COMMAND")) {
        std::istringstream in(command);
        for (std::string word; in >> word;) words.push_back(word);
    } else {
        words.push_back(JADGEN_PATH);
    }
    return words;
}

Outcome RunJadgen(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory = ".") {
    TempDir streams;
    std::string outPath = (streams / "out").string();
    std::string errPath = (streams / "err").string();
    std::vector<std::string> words = Command();
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string directory = std::filesystem::absolute(workingDirectory).string();
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "spawn failed"};
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err = ReadFile(errPath);
    // Wine may add notes of its own on standard error; they start with a hex thread id.
    if (WinePaths()) {
        std::istringstream lines(err);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.find(":fixme:") == std::string::npos && line.find(":err:") == std::string::npos)
                kept += line + "\n";
        err = kept;
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), err};
}

std::string Success(const std::filesystem::path& folder) {
    return "在文件夹【" + Shown(folder) + "】下生成jad文件成功\n";
}

TEST(Jadgen, WorkedExample) {
    TempDir folder;
    WriteFileOfSize(folder / "Demo.cod", 123456);
    WriteFileOfSize(folder / "Demo-1.cod", 65432);
    Outcome outcome = RunJadgen({"--description", "Demo game", "--vendor=Demo Studio", Shown(folder.path())});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, Success(folder.path()));
    EXPECT_EQ(outcome.err, "");
    std::string jad = ReadFile(folder / "Demo.jad");
    EXPECT_EQ(jad.size(), 432u);
    EXPECT_EQ(std::count(jad.begin(), jad.end(), '\n'), 17);
    EXPECT_TRUE(jad.starts_with("RIM-COD-Module-Name: Demo\nMIDlet-Name: Demo\nMIDlet-Description: Demo game\n"));
}

TEST(Jadgen, OptionsAreTypedTextAndFailuresGoToStandardError) {
    TempDir folder;
    WriteFile(folder / "软件-1.cod", "x");
    struct Case {
        std::vector<std::string> options;
        std::string err;
        const char* jad;  // the descriptor written, if any
    } cases[] = {
        {{"--name", ""}, "请填写软件信息完整后再生成jad文件！\n", nullptr},
        {{"--app-version", "v2"}, "版本号格式不正确，请确认版本号格式形如：xx.xx，其中x只能为数字！\n", nullptr},
        {{"--name", "a*b"}, "创建jad文件失败！\n", nullptr},
        {{}, "", "软件.jad"},
        {{"--name", "Other", "--app-version", "2.0.1"}, "", "Other.jad"},
    };
    for (Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(Shown(folder.path()));
        Outcome outcome = RunJadgen(args);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.jad ? 0 : 1);
        if (c.jad) {
            EXPECT_EQ(outcome.out, Success(folder.path()));
            EXPECT_TRUE(std::filesystem::exists(folder / c.jad)) << c.jad;
        }
    }
    EXPECT_NE(ReadFile(folder / "Other.jad").find("MIDlet-Version: 2.0.1\n"), std::string::npos);
}

TEST(Jadgen, UsageErrorsHelpAndVersion) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--name"}, {"--colour", "x"}, {"a", "b"}}) {
        Outcome outcome = RunJadgen(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Usage: jadgen"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
    }
    Outcome help = RunJadgen({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: jadgen"));
    Outcome version = RunJadgen({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "jadgen (Moltravik) 1.0.0.1\n");
}

TEST(Jadgen, RelativeFolderIsMadeAbsolute) {
    TempDir parent;
    std::filesystem::create_directory(parent / "apps");
    WriteFile(parent / "apps" / "Game.cod", "x");
    Outcome outcome = RunJadgen({"./apps/"}, parent.path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, Success(parent / "apps"));
}

TEST(Jadgen, ArgumentsAndNamesStayBytes) {
    if (WinePaths()) GTEST_SKIP() << "Windows names are UTF-8 under the program's code page";
    TempDir parent;
    std::filesystem::path folder = parent / "\xb2\xe2\xca\xd4";  // GBK, not UTF-8
    std::filesystem::create_directory(folder);
    WriteFile(folder / "\xc8\xed-1.cod", "x");
    RunJadgen({"--vendor", "\xff\xfe", folder.string()});
    std::string jad = ReadFile(folder / "\xc8\xed.jad");
    EXPECT_NE(jad.find("RIM-COD-Module-Name: \xc8\xed\n"), std::string::npos);
    EXPECT_NE(jad.find("MIDlet-Vendor: \xff\xfe\n"), std::string::npos);
    EXPECT_TRUE(jad.ends_with("RIM-COD-URL-1: \xc8\xed-1.cod\nRIM-COD-Size-1: 1"));
}

TEST(Jadgen, FolderWithoutCodFiles) {
    TempDir folder;
    Outcome outcome = RunJadgen({Shown(folder.path())});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "这个文件夹下没有cod文件，请选择正确目录！\n");
    outcome = RunJadgen({Shown(folder / "missing")});
    EXPECT_EQ(outcome.status, 1);
}

TEST(Jadgen, LoneArchiveIsExpandedByTheLibrary) {
    TempDir folder;
    std::string module(70000, 'm');
    for (size_t i = 0; i < module.size(); ++i) module[i] = static_cast<char>((i * 7919) >> 5);
    std::string archive = testing_support::MakeZip(
        {{"Big.cod", module}, {"Big-1.cod", module + module}, {"../evil.cod", "x"}, {"notes.txt", "n"}}, false);
    ASSERT_GT(archive.size(), 120000u);
    WriteFile(folder / "Big.cod", archive);
    Outcome outcome = RunJadgen({Shown(folder.path())});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Success(folder / "Big"));
    EXPECT_TRUE(outcome.err.starts_with("Zip error 6:\n")) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "evil.cod"));
    EXPECT_EQ(ReadFile(folder / "Big" / "Big-1.cod"), module + module);
    std::string jad = ReadFile(folder / "Big" / "Big.jad");
    EXPECT_TRUE(jad.ends_with("\nRIM-COD-URL-1: Big-1.cod\nRIM-COD-Size-1: 140000\nRIM-COD-URL: Big.cod\nRIM-COD-Size: 70000"))
        << jad;
}

}  // namespace
