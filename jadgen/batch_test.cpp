// jadgen batch as a user runs it on a collection: which folders are
// applications, what each came to, the report, and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "jadgen/jadgen_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using testing_support::ReadFile;
using testing_support::Shown;
using testing_support::TempDir;
using testing_support::WinePaths;
namespace fs = std::filesystem;

// The tests compare messages word for word, so the language is fixed and not taken from the
// machine.
const RunSettings kEnglishRun{testing_support::kEnglish};

Outcome RunBatch(const std::vector<std::string>& args) { return RunJadgen(args, ".", kEnglishRun); }

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    testing_support::WriteFile(path, bytes);
}

void WriteFileOfSize(const fs::path& path, size_t size) {
    fs::create_directories(path.parent_path());
    testing_support::WriteFileOfSize(path, size);
}

// Bytes that vary with their position, so that contents put in the wrong place would differ: index
// 1 gives 7919 >> 5 = 247, index 2 gives 494, cut to 238. The same size always gives the same
// module.
std::string Module(size_t size) {
    std::string module(size, 'm');
    for (size_t i = 0; i < module.size(); ++i) module[i] = static_cast<char>((i * 7919) >> 5);
    return module;
}

// Every application kind and every outcome: loose modules, a packed
// archive, a descriptor of the collection's own, a name no file can have,
// a folder deep down, a folder without modules, and a link to elsewhere.
struct Collection {
    TempDir root;
    TempDir elsewhere;
    bool withFifo = !WinePaths();  // Wine cannot open a FIFO without blocking

    Collection() {
        WriteFileOfSize(root / "loose" / "App.cod", 3000);
        WriteFileOfSize(root / "loose" / "App-1.cod", 2000);
        std::string module = Module(70000);
        // One file named like a module that is really an archive of two, of 70000 and 140000
        // bytes.
        std::string archive = testing_support::MakeZip({{"Big.cod", module}, {"Big-1.cod", module + module}}, false);
        WriteFile(root / "packed" / "Big.cod", archive);
        WriteFileOfSize(root / "kept" / "Kept.cod", 100);
        WriteFile(root / "kept" / "Kept.jad", "mine");
        // CON is a device name on Windows, so no descriptor can be named after it, though the
        // module itself can be created here.
        WriteFileOfSize(root / "unusable" / "CON.cod", 100);
        // The folder "a" holds no modules itself; the walk has to pass through it to find "b".
        WriteFileOfSize(root / "a" / "b" / "Deep.cod", 100);
        WriteFile(root / "nothing" / "readme.txt", "no modules");
        WriteFileOfSize(elsewhere / "Out.cod", 100);
        fs::create_directory_symlink(elsewhere.path(), root / "linked");
        if (withFifo) {
            fs::create_directory(root / "fifo");
            // Opening a FIFO to read normally blocks until a writer comes, and none does. The run
            // has to fail this application instead of hanging on it.
            mkfifo((root / "fifo" / "Pipe.cod").c_str(), 0600);
        }
    }
    // The CON folder, and the FIFO's where there is one. Expected counts use this, so that they
    // hold under Wine too.
    size_t Unusable() const { return withFifo ? 2 : 1; }
};

std::string Summary(size_t written, size_t skipped, size_t failed) {
    return std::to_string(written) + " written, " + std::to_string(skipped) + " skipped, " + std::to_string(failed) +
           " failed\n";
}

// Each line of a stream, that is no indented later line of a message, begins
// with one of the folders and ": ".
void ExpectPrefixed(const std::string& stream, const std::set<std::string>& folders, size_t skipLast) {
    std::vector<std::string> lines;
    std::istringstream in(stream);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), skipLast);
    for (size_t i = 0; i + skipLast < lines.size(); ++i) {
        if (lines[i].starts_with("  ")) continue;
        // Looks for the colon with its space, so the colon of a drive in a Windows path, followed
        // by a separator, does not end the folder early.
        size_t colon = lines[i].find(": ");
        EXPECT_TRUE(colon != std::string::npos && folders.contains(lines[i].substr(0, colon))) << lines[i];
    }
}

TEST(Batch, EveryApplicationOfACollection) {
    Collection collection;
    TempDir out;
    std::string report = Shown(out / "report.json");
    Outcome first = RunBatch({"batch", "-j", "3", "--sha1", "--report", report, Shown(collection.root.path())});
    // The unusable applications alone make the status 1; the others are still made.
    EXPECT_EQ(first.status, 1) << first.err;
    // Written are loose, packed and a/b; skipped is kept, whose descriptor was there before.
    EXPECT_TRUE(first.out.ends_with(Summary(3, 1, collection.Unusable()))) << first.out;
    std::set<std::string> folders;
    for (const char* folder : {"loose", "packed", "kept", "unusable", "a/b", "fifo"})
        folders.insert(Shown(collection.root / folder));
    ExpectPrefixed(first.out, folders, 1);
    ExpectPrefixed(first.err, folders, 0);
    EXPECT_EQ(first.err.find('\r'), std::string::npos) << "no progress line off a terminal";
    EXPECT_NE(first.err.find(Shown(collection.root / "unusable") + ": "), std::string::npos) << first.err;

    EXPECT_TRUE(fs::exists(collection.root / "loose" / "App.jad"));
    // The archive's modules are expanded into a subfolder named after it, and the descriptor goes
    // beside them.
    EXPECT_TRUE(fs::exists(collection.root / "packed" / "Big" / "Big.jad"));
    EXPECT_TRUE(fs::exists(collection.root / "a" / "b" / "Deep.jad"));
    EXPECT_EQ(ReadFile(collection.root / "kept" / "Kept.jad"), "mine");
    EXPECT_FALSE(fs::exists(collection.elsewhere / "Out.jad")) << "the link was followed";

    nlohmann::json json = nlohmann::json::parse(ReadFile(out / "report.json"));
    EXPECT_EQ(json["written"], 3);
    EXPECT_EQ(json["skipped"], 1);
    EXPECT_EQ(json["failed"], collection.Unusable());
    std::map<std::string, nlohmann::json> byFolder;
    for (const nlohmann::json& application : json["applications"]) byFolder[application["folder"]] = application;
    // The four are loose, packed, kept and a/b. The folder without modules and the link must not
    // appear at all.
    EXPECT_EQ(byFolder.size(), 4 + collection.Unusable());
    const nlohmann::json& loose = byFolder[Shown(collection.root / "loose")];
    EXPECT_EQ(loose["name"], "App");
    EXPECT_EQ(loose["outcome"], "written");
    ASSERT_EQ(loose["modules"].size(), 2u);
    // App-1.cod comes first, as '-' (0x2D) sorts before '.' (0x2E); the size of 2000 below
    // confirms which file it is.
    EXPECT_EQ(loose["modules"][0]["url"], "App-1.cod");
    EXPECT_EQ(loose["modules"][0]["size"], 2000);
    std::string jad = ReadFile(collection.root / "loose" / "App.jad");
    // The first module of the report is number 1 in the descriptor, so both must carry the same
    // digest.
    EXPECT_NE(jad.find("RIM-COD-SHA1-1: " + loose["modules"][0]["sha1"].get<std::string>()), std::string::npos)
        << jad;
    const nlohmann::json& packed = byFolder[Shown(collection.root / "packed")];
    EXPECT_EQ(packed["outcome"], "written");
    EXPECT_EQ(packed["descriptor"], Shown(collection.root / "packed" / "Big" / "Big.jad"));
    EXPECT_EQ(packed["modules"].size(), 2u);
    EXPECT_EQ(byFolder[Shown(collection.root / "kept")]["outcome"], "skipped");
    const nlohmann::json& unusable = byFolder[Shown(collection.root / "unusable")];
    EXPECT_EQ(unusable["outcome"], "failed");
    // A failed application is still named in the report, though it has no descriptor.
    EXPECT_EQ(unusable["name"], "CON");
    EXPECT_FALSE(unusable["messages"].empty());

    // The expansion subfolder is no application of its own the second time,
    // and a skipped archive is not expanded again: its subfolder stays as it is.
    fs::remove(collection.root / "packed" / "Big" / "Big-1.cod");
    Outcome second = RunBatch({"batch", Shown(collection.root.path())});
    EXPECT_EQ(second.status, 1);
    // The three written by the first run now have descriptors and join kept, which makes four
    // skipped.
    EXPECT_TRUE(second.out.ends_with(Summary(0, 4, collection.Unusable()))) << second.out << second.err;
    EXPECT_FALSE(fs::exists(collection.root / "packed" / "Big" / "Big-1.cod"));

    Outcome overwrite = RunBatch({"batch", "--overwrite", Shown(collection.root.path())});
    // All four are written now, the collection's own descriptor included; the unusable ones fail
    // as before.
    EXPECT_TRUE(overwrite.out.ends_with(Summary(4, 0, collection.Unusable()))) << overwrite.out << overwrite.err;
    EXPECT_NE(ReadFile(collection.root / "kept" / "Kept.jad"), "mine");
}

TEST(Batch, ExitStatuses) {
    TempDir root;
    WriteFileOfSize(root / "one" / "One.cod", 100);
    WriteFileOfSize(root / "two" / "Two.cod", 100);
    Outcome fine = RunBatch({"batch", Shown(root.path())});
    EXPECT_EQ(fine.status, 0) << fine.err;
    // Success messages go to standard output and no progress is drawn off a terminal, so a run
    // without trouble leaves standard error empty.
    EXPECT_EQ(fine.err, "");
    EXPECT_TRUE(fine.out.ends_with(Summary(2, 0, 0))) << fine.out;

    // In Chinese, the same counts.
    Outcome chinese = RunJadgen({"batch", "--overwrite", Shown(root.path())}, ".", RunSettings{{"LANG=zh_CN.UTF-8"}});
    EXPECT_EQ(chinese.status, 0) << chinese.err;
    EXPECT_TRUE(chinese.out.ends_with("写入 2 个，跳过 0 个，失败 0 个\n")) << chinese.out;

    Outcome missing = RunBatch({"batch", Shown(root / "missing")});
    // A root that is not there shows only when the walk tries to open it, so this is a failed run
    // with status 1, not a usage error with 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());

    // In order: no root, no jobs, jobs that are no number, a report in a folder that does not
    // exist, two roots, and an option that batch does not take. All are refused before any
    // application is made.
    const std::vector<std::vector<std::string>> usageErrors = {
        {"batch"},
        {"batch", "-j", "0", Shown(root.path())},
        {"batch", "--jobs=x", Shown(root.path())},
        {"batch", "--report", Shown(root / "none" / "r.json"), Shown(root.path())},
        {"batch", Shown(root.path()), Shown(root.path())},
        {"batch", "--name", "x", Shown(root.path())},
    };
    for (const std::vector<std::string>& words : usageErrors) {
        Outcome usage = RunBatch(words);
        EXPECT_EQ(usage.status, 2) << words.back();
        EXPECT_NE(usage.err.find("Usage: jadgen batch"), std::string::npos);
    }
}

TEST(Batch, NamesOfAnyBytesComeBackFromTheWorkersWhole) {
    if (WinePaths()) GTEST_SKIP() << "Wine names the host's files in UTF-8 alone";
    TempDir root;
    const std::string gbkFolder = "\xB3\xCC\xD0\xF2";  // "程序" as an old Chinese Windows wrote it
    // The byte A1 alone is not valid UTF-8, so the file's name is tested as well as the folder's.
    WriteFileOfSize(root / gbkFolder / "App\xA1.cod", 100);
    WriteFileOfSize(root / "plain" / "Plain.cod", 100);
    TempDir out;
    // Two jobs, since a single one would make the applications without workers and the names would
    // never travel between processes.
    Outcome run = RunBatch({"batch", "-j", "2", "--report", (out / "report.json").string(), root.str()});
    EXPECT_TRUE(run.out.ends_with(Summary(2, 0, 0))) << run.out << run.err;
    EXPECT_NE(run.out.find((root / gbkFolder).string() + ": "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(root / gbkFolder / "App\xA1.jad"));
    // Parsing succeeds only because the bytes that are not UTF-8 were replaced. For that reason
    // the report's counts are checked and not its folder names, which no longer match those on
    // disk.
    nlohmann::json json = nlohmann::json::parse(ReadFile(out / "report.json"));
    EXPECT_EQ(json["written"], 2);
}

// Finds temporary files that a stopped run left behind: anything but .cod and .jad fails, and
// folders themselves are passed over.
bool HoldsOnlyModulesAndDescriptors(const fs::path& root) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) continue;
        std::string extension = entry.path().extension().string();
        if (extension != ".cod" && extension != ".jad") return false;
    }
    return true;
}

// Enough applications that a run is still under way when the test acts.
constexpr size_t kManyApplications = 3000;

void MakeManyApplications(const TempDir& root) {
    for (size_t i = 0; i < kManyApplications; ++i) {
        fs::path folder = root / ("app" + std::to_string(i));
        WriteFileOfSize(folder / "App.cod", 4000);
        WriteFileOfSize(folder / "App-1.cod", 3000);
    }
}

// The processes that the run has started and not yet waited for, once
// there are as many as it runs at once.
std::vector<pid_t> WorkersOf(pid_t parent, size_t count) {
    for (;;) {
        std::vector<pid_t> children;
        for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task")) {
            std::istringstream listed(ReadFile(task.path() / "children"));
            for (pid_t child; listed >> child;) children.push_back(child);
        }
        if (children.size() >= count) return children;
        usleep(1000);
    }
}

TEST(Batch, AWorkerThatDiesFailsOnlyItsApplication) {
    if (WinePaths()) GTEST_SKIP() << "the workers of a Windows program are Wine's processes";
    TempDir root;
    MakeManyApplications(root);
    StartedJadgen run({"batch", "-j", "2", root.str()}, ".", kEnglishRun);
    while (run.OutputSoFar().empty()) usleep(1000);
    // The wait above saw the first output, so applications are being made by now. SIGKILL cannot
    // be caught, so the worker has no chance to finish or answer.
    kill(WorkersOf(run.pid(), 2)[0], SIGKILL);
    Outcome ended = run.Wait();
    EXPECT_EQ(ended.status, 1) << ended.err;
    // The other worker and the one started after the loss made the rest.
    EXPECT_TRUE(ended.out.ends_with(Summary(kManyApplications - 1, 0, 1))) << ended.err;
    std::smatch lost;
    // The message has to name the folder of the lost application, so that the user knows which one
    // to look at.
    ASSERT_TRUE(std::regex_search(ended.err, lost,
                                  std::regex("^(.*/app[0-9]+): the worker process ended before it had made this "
                                             "application, which may be left unfinished\n$")))
        << ended.err;
}

TEST(Batch, CtrlCLetsRunningApplicationsEnd) {
    if (WinePaths()) GTEST_SKIP() << "a console's Ctrl-C cannot be sent to the program under Wine";
    TempDir root;
    constexpr size_t kApplications = kManyApplications;
    MakeManyApplications(root);
    TempDir out;
    StartedJadgen run({"batch", "-j", "2", "--report", (out / "report.json").string(), root.str()}, ".", kEnglishRun);
    while (run.OutputSoFar().empty()) usleep(1000);
    // As a terminal sends it: to the whole group, the workers as well.
    std::vector<pid_t> workers = WorkersOf(run.pid(), 2);
    for (pid_t worker : workers) kill(worker, SIGINT);
    kill(run.pid(), SIGINT);
    Outcome stopped = run.Wait();
    // Signal 0 only asks whether the process exists; an error means that it has ended and been
    // waited for.
    for (pid_t worker : workers) EXPECT_NE(kill(worker, 0), 0) << "a worker outlived the run";
    EXPECT_EQ(stopped.status, 1) << stopped.err;
    std::smatch summary;
    // No failures: what was under way at Ctrl-C ended as written, and what had not begun is not
    // counted here.
    ASSERT_TRUE(std::regex_search(stopped.out, summary, std::regex("\n([0-9]+) written, 0 skipped, 0 failed\n$")))
        << stopped.out.substr(stopped.out.size() - 200);
    size_t written = std::stoul(summary[1]);
    // Fewer than all, or the run was over before the signal and the test has shown nothing.
    EXPECT_LT(written, kApplications);
    EXPECT_TRUE(HoldsOnlyModulesAndDescriptors(root.path()));
    size_t descriptors = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path()))
        descriptors += entry.path().extension() == ".jad";
    // Each written application leaves exactly one descriptor, so equal numbers mean that none was
    // left half made or uncounted.
    EXPECT_EQ(descriptors, written);
    nlohmann::json json = nlohmann::json::parse(ReadFile(out / "report.json"));
    EXPECT_EQ(json["interrupted"], true);
    // The report lists finished applications only; the rest appear as a number.
    EXPECT_EQ(json["applications"].size(), written);
    // Adds up only when the walk has found all 3000 folders, since notStarted is what was found
    // less what was done: 1200 written would leave 1800.
    EXPECT_EQ(json["notStarted"], kApplications - written);
}

}  // namespace
