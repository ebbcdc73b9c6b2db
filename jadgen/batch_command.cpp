/*
 * Runs the batch command: checks the words, walks the collection for applications, makes them on
 * several threads and reports what each came to. BatchRun is what the threads share: the walk
 * appends folders to it, each making thread takes the next index, and the finished record goes
 * back under that index. Its lock also covers BatchConsole, so lines from different threads never
 * mix with the progress line. A making thread hands its folder to a worker process, or makes it
 * here when there is one job or no worker starts. Report, summary and exit status come after the
 * threads have ended.
 */
#include "jadgen/batch_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "jad/collection.h"
#include "jad/descriptor.h"
#include "jadgen/arguments.h"
#include "jadgen/batch_application.h"
#include "jadgen/batch_worker.h"
#include "jadgen/console.h"
#include "jadgen/texts.h"
#include "jadgen/usage.h"
#include "platform/threads.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

using namespace jadgen_texts;

// More threads than this only wait on one another.
constexpr unsigned kMaxJobs = 256;

// The columns a terminal gives the text: two for each wide (East Asian)
// character, one for any other.
size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        // The lead byte gives the length, and the shifted mask keeps its payload bits. E7 A8 8B:
        // length 3, mask 0x7F >> 3 = 0x0F leaves 7, and the two next bytes make it 0x7A0B, which
        // lies in the first wide range and takes two columns.
        auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        // The second condition stops at the end of the text when its last character is cut short.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        bool wide = (point >= 0x2E80 && point <= 0xA4CF) || (point >= 0xAC00 && point <= 0xD7A3) ||
                    (point >= 0xF900 && point <= 0xFAFF) || (point >= 0xFF00 && point <= 0xFF60) ||
                    (point >= 0xFFE0 && point <= 0xFFE6);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

struct Counts {
    size_t written = 0;
    size_t skipped = 0;
    size_t failed = 0;
    // Applications that ended, however they ended; those found but not yet finished are left out.
    size_t Done() const { return written + skipped + failed; }
};

// What the run shows while it goes: each application's messages and, on a
// terminal, the progress line, redrawn in place below them.
class BatchConsole {
public:
    explicit BatchConsole(bool showProgress)
        : m_showProgress(showProgress), m_start(std::chrono::steady_clock::now()) {}

    // While the walk goes on the total is what it has found so far, and no
    // time left is guessed.
    void SetTotal(size_t total, bool final) {
        m_total = total;
        m_totalFinal = final;
    }

    // Called under the run's lock.
    void Finished(const CString& folder, const ApplicationRecord& record, const Counts& counts) {
        // The progress line goes only when something is to be printed in its place; otherwise it
        // is drawn over, which avoids flicker.
        if (!record.messages.empty() || !record.notes.empty()) ClearProgress();
        for (const BatchMessage& message : record.messages) {
            PrintLine(message.kind == MessageKind::Success ? stdout : stderr, folder + ": " + message.text);
        }
        for (const CString& note : record.notes) PrintLine(stderr, folder + ": " + note);
        // What is done shows at once, also through a pipe.
        std::fflush(stdout);
        if (!m_showProgress) return;
        auto now = std::chrono::steady_clock::now();
        // Redraws at most every 100 ms, as small applications can end much faster. The first line,
        // and one where all that was found is done, are drawn regardless, so the final count is
        // not held back. m_drawn guards m_lastDraw, which means nothing before the first drawing.
        if (counts.Done() < m_total && m_drawn && now - m_lastDraw < std::chrono::milliseconds(100)) return;
        m_lastDraw = now;
        DrawProgress(counts, std::chrono::duration<double>(now - m_start).count());
    }

    void ClearProgress() {
        if (m_drawnLength == 0) return;
        // An empty string padded to the width prints that many spaces; the second return leaves
        // the cursor at the start for the next line.
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_drawnLength), "");
        m_drawnLength = 0;
    }

private:
    void DrawProgress(const Counts& counts, double seconds) {
        // A rate of 0 stands for not known yet: it avoids a division by zero here and holds back
        // the time left below.
        double rate = seconds > 0 ? static_cast<double>(counts.Done()) / seconds : 0;
        std::string line = FormatText(kBatchProgress, {std::to_string(counts.Done()), std::to_string(m_total),
                                                       std::to_string(counts.failed),
                                                       std::to_string(static_cast<unsigned long long>(rate))});
        if (m_totalFinal && rate > 0 && counts.Done() < m_total) {
            // With 20 of 100 done in 10 seconds the rate is 2, 80 / 2 gives 40, and 41 is shown.
            // The added one keeps a run with work left from showing 0.
            double left = static_cast<double>(m_total - counts.Done()) / rate;
            line += FormatText(kBatchTimeLeft, {std::to_string(static_cast<unsigned long long>(left) + 1)});
        }
        size_t drawn = DisplayWidth(line);
        // Spaces wipe what a longer line before left.
        std::fprintf(stderr, "\r%s%*s", line.c_str(),
                     static_cast<int>(drawn < m_drawnLength ? m_drawnLength - drawn : 0), "");
        std::fflush(stderr);
        // Keeps the widest line since the last clearing, as the padding leaves the cursor out
        // there. After 40 columns, a line of 30 gets 10 spaces and the length stays 40, so
        // ClearProgress wipes them all.
        m_drawnLength = std::max(drawn, m_drawnLength);
        m_drawn = true;
    }

    size_t m_total = 0;
    bool m_totalFinal = false;
    bool m_showProgress;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    bool m_drawn = false;
    size_t m_drawnLength = 0;
};

// What the threads of a run share, under its lock: the applications as the
// walk finds them, their records and the counts.
class BatchRun final : public CollectionVisitor {
public:
    explicit BatchRun(bool showProgress) : console(showProgress) {}

    // Walks the collection, waking the threads that wait for applications.
    void Walk(platform::Services& services, const CString& root) {
        // Walks without holding the lock: Application and Unreadable take it for each find, and
        // the other threads need it meanwhile to take and finish applications.
        bool opened = FindApplications(services, root, *this);
        platform::ScopedLock locked(m_lock);
        rootOpened = opened;
        // Set under the lock and followed by a wake, so that threads waiting in Take see that
        // nothing more will come and end.
        m_walkOver = true;
        console.SetTotal(folders.size(), true);
        m_changed.WakeAll();
    }

    struct Turn {
        size_t index;
        CString folder;
    };

    // The next application to make; nullopt once there is none left, or
    // after Ctrl-C.
    std::optional<Turn> Take() {
        platform::ScopedLock locked(m_lock);
        for (;;) {
            // Looked at before each application is handed out, so after Ctrl-C no thread takes
            // another one, even with folders left.
            if (InterruptRequested()) return std::nullopt;
            if (m_next < folders.size()) {
                size_t index = m_next++;
                // The folder is copied under the lock, since the walk may still append to folders
                // and move its elements in memory. The index stays valid, as nothing is ever
                // removed.
                return Turn{index, folders[index]};
            }
            if (m_walkOver) return std::nullopt;
            // After a wake the loop checks everything anew: one find wakes all waiting threads,
            // and another may have taken it first.
            m_changed.Wait(m_lock);
        }
    }

    void Finished(size_t index, ApplicationRecord record) {
        platform::ScopedLock locked(m_lock);
        // Picks the counter by reference, so that the one increment below serves all three
        // outcomes.
        size_t& count = record.outcome == BatchOutcome::Written   ? counts.written
                        : record.outcome == BatchOutcome::Skipped ? counts.skipped
                                                                  : counts.failed;
        ++count;
        // Shown before the move below, which would leave the record without its messages. The
        // counts already include this application.
        console.Finished(folders[index], record, counts);
        records[index] = std::move(record);
    }

    // A line of the run's own on standard error, below no progress line.
    void Say(const CString& line) {
        platform::ScopedLock locked(m_lock);
        console.ClearProgress();
        PrintLine(stderr, line);
    }

    void Application(const CString& path) override {
        platform::ScopedLock locked(m_lock);
        folders.push_back(path);
        // Grows together with folders, so that one index serves both; the empty entry means not
        // finished.
        records.emplace_back();
        console.SetTotal(folders.size(), false);
        m_changed.WakeAll();
    }

    void Unreadable(const CString& path) override {
        // Say takes and releases the lock itself, so it is called before the lock is taken here.
        Say(CString("jadgen: " + FormatText(kFolderNotSearched, {path.bytes()})));
        platform::ScopedLock locked(m_lock);
        unreadable.push_back(path);
    }

    // Read once the threads are over.
    BatchConsole console;
    std::vector<CString> folders;
    std::vector<std::optional<ApplicationRecord>> records;
    std::vector<CString> unreadable;
    Counts counts;
    bool rootOpened = false;

private:
    platform::ProcessMutex m_lock;
    platform::ProcessCondition m_changed;  // an application found, or the walk over
    // The first index not handed out yet; it only goes up, so no application is made twice.
    size_t m_next = 0;
    bool m_walkOver = false;
};

// Passes the bytes on unchanged and unchecked. Names on disk may hold bytes that are not UTF-8;
// the dump of the report deals with those.
std::string Utf8(const CString& text) { return text.bytes(); }

nlohmann::json ReportOf(const CString& root, const std::vector<CString>& folders,
                        const std::vector<std::optional<ApplicationRecord>>& records, const Counts& counts,
                        bool interrupted) {
    nlohmann::json applications = nlohmann::json::array();
    for (size_t i = 0; i < folders.size(); ++i) {
        // An application that Ctrl-C kept from starting has no record; it shows in notStarted
        // alone.
        if (!records[i]) continue;
        const ApplicationRecord& record = *records[i];
        nlohmann::json messages = nlohmann::json::array();
        for (const BatchMessage& message : record.messages) messages.push_back(Utf8(message.text));
        for (const CString& note : record.notes) messages.push_back(Utf8(note));
        nlohmann::json modules = nlohmann::json::array();
        for (const DescriptorModule& module : record.modules) {
            nlohmann::json entry = {{"url", Utf8(module.name)}, {"size", module.size}};
            // The key is missing, not empty, when no digest was made; "descriptor" below is
            // handled in the same way.
            if (module.sha1) entry["sha1"] = Utf8(DescriptorSha1Text(*module.sha1));
            modules.push_back(std::move(entry));
        }
        nlohmann::json application = {{"folder", Utf8(folders[i])},
                                      {"name", Utf8(record.name)},
                                      {"outcome", OutcomeWord(record.outcome)},
                                      {"messages", std::move(messages)},
                                      {"modules", std::move(modules)}};
        if (!record.descriptorPath.IsEmpty()) application["descriptor"] = Utf8(record.descriptorPath);
        applications.push_back(std::move(application));
    }
    return {{"root", Utf8(root)},
            {"written", counts.written},
            {"skipped", counts.skipped},
            {"failed", counts.failed},
            {"notStarted", folders.size() - counts.Done()},
            {"interrupted", interrupted},
            {"applications", std::move(applications)}};
}

// The report's folder, opened before the run so that a wrong path ends it
// at once, and the file's name in it.
struct ReportPlace {
    CString path;
    CString name;
    // Open once OpenReportPlace has succeeded; the caller has to see to its closing.
    platform::FolderHandle folder = platform::kNoFolder;
};

// Cuts the absolute path at its last separator: "/tmp/out/r.json" has it at index 8, which gives
// the folder "/tmp/out" and the name "r.json". Fails without opening anything when no name follows
// the separator.
bool OpenReportPlace(platform::Services& services, const CString& given, ReportPlace& place) {
    place.path = services.AbsolutePath(given);
    int cut = -1;
    for (int i = 0; i < place.path.GetLength(); ++i) {
        char ch = place.path.bytes()[static_cast<size_t>(i)];
        if (ch == platform::kPathSeparator || ch == '/') cut = i;
    }
    if (cut < 0 || cut + 1 >= place.path.GetLength()) return false;
    place.name = place.path.Mid(cut + 1, place.path.GetLength() - cut - 1);
    CString folder = place.path.Left(cut);
    // "/r.json" leaves an empty folder and "C:\r.json" leaves "C:", which would mean the drive's
    // current directory. The separator put back makes both the root.
    if (folder.IsEmpty() || folder.bytes().back() == ':') folder += platform::kPathSeparator;
    place.folder = services.OpenFolder(folder);
    return place.folder != platform::kNoFolder;
}

// Through a file of its own beside it, renamed over it once whole.
bool WriteReport(platform::Services& services, const ReportPlace& place, const std::string& text) {
    CString tempName;
    platform::FileHandle file = services.CreateTempFile(place.folder, tempName);
    if (file == platform::kNoFile) return false;
    bool written = services.WriteToFile(file, text);
    // CloseFile stands first so that the file is closed even after a failed write; a failed close
    // counts as a failed write.
    written = services.CloseFile(file) && written;
    if (!written || !services.RenameOver(place.folder, tempName, place.name)) {
        // An earlier report of that name is still untouched at this point; only the unfinished
        // file goes.
        services.RemoveFile(place.folder, tempName);
        return false;
    }
    return true;
}

std::optional<unsigned> ParseJobs(const std::string& text) {
    // Four digits at most keep the sum at 9999 or below, so it cannot overflow. "0003" gives 3 and
    // "256" passes, while "0", "257" and "-1" are refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned jobs = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        jobs = jobs * 10 + static_cast<unsigned>(ch - '0');
    }
    if (jobs == 0 || jobs > kMaxJobs) return std::nullopt;
    return jobs;
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& words, platform::Services& services) {
    static const std::vector<OptionRule> kOptions = {
        JADGEN_COMMON_OPTIONS, {"--jobs", true, "-j"}, {"--from-cod", false},
        {"--sha1", false},     {"--overwrite", false}, {"--report", true},
    };
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(words, kOptions, parsed, error)) return UsageError(error, kBatchUsage);
    // Answered before the operands are checked, so that help and version need no root.
    if (parsed.Has("--help")) return PrintCommandHelp(kBatchUsage);
    if (parsed.Has("--version")) return PrintVersion();
    if (parsed.operands.size() > 1) return UsageError(kOneRootOnly.Get(), kBatchUsage);
    if (parsed.operands.empty() || parsed.operands[0].empty()) return UsageError(kRootMissing.Get(), kBatchUsage);
    unsigned jobs = platform::ProcessorCount();
    if (std::optional<std::string> given = parsed.Last("--jobs")) {
        std::optional<unsigned> parsedJobs = ParseJobs(*given);
        if (!parsedJobs) return UsageError(FormatText(kBadJobs, {std::to_string(kMaxJobs)}), kBatchUsage);
        jobs = *parsedJobs;
    }
    std::optional<ReportPlace> report;
    if (std::optional<std::string> given = parsed.Last("--report")) {
        report.emplace();
        if (given->empty() || !OpenReportPlace(services, CString(*given), *report)) {
            if (report->folder != platform::kNoFolder) services.CloseFolder(report->folder);
            return UsageError(FormatText(kReportUnplaceable, {*given}), kBatchUsage);
        }
    }
    // Has to last until WriteReport at the end, which still works through the handle in
    // report->folder.
    platform::OpenedFolder reportFolder(services, report ? report->folder : platform::kNoFolder);

    GenerateOptions options;
    options.fromCod = parsed.Has("--from-cod");
    options.sha1 = parsed.Has("--sha1");
    // Existing descriptors are kept unless the user asks otherwise; such applications come out as
    // skipped.
    options.keepExisting = !parsed.Has("--overwrite");

    CString root = services.AbsolutePath(CString(parsed.operands[0]));
    // Set before WorkerArguments reads the options below.
    options.collectionRoot = root;
    CatchInterrupt();
    BatchRun run(IsTerminal(stderr));
    // One thread walks the collection while the others make what it has
    // found; once the walk is over it makes applications too, unless all
    // the jobs run already.
    std::atomic<bool> walkTaken{false};
    // Threads that have entered make; it is never lowered, so a place once taken stays taken.
    std::atomic<unsigned> making{0};
    // One thread alone has the current directory to itself.
    const bool inWorkers = jobs > 1;
    const std::vector<std::string> workerArguments = WorkerArguments(options);
    // For the applications made in this process, when they are all made
    // here; each worker keeps its own.
    std::optional<UnzipDllKeeper> keeper;
    if (!inWorkers) keeper.emplace(services);
    std::atomic<bool> workerlessTold{false};
    auto make = [&] {
        // Takes one of the places by compare and exchange. With 3 jobs there are 4 threads: three
        // move the count from 0 to 3, and a fourth that comes later sees 3 and returns. A failed
        // exchange reloads now, so the limit is checked again before each try.
        unsigned now = making.load();
        do {
            if (now >= jobs) return;
        } while (!making.compare_exchange_weak(now, now + 1));
        // One for each thread, so that no two threads talk to the same worker.
        BatchWorker worker(services, workerArguments);
        bool useWorker = inWorkers;
        while (std::optional<BatchRun::Turn> turn = run.Take()) {
            const CString& folder = turn->folder;
            // Asked before each application, so a thread whose worker was lost gets a new one. If
            // none starts, this thread makes the rest here; each thread finds that out for itself,
            // and the exchange lets only the first tell the user.
            if (useWorker && !worker.Start()) {
                useWorker = false;
                if (!workerlessTold.exchange(true)) run.Say(CString(std::string("jadgen: ") + kNoWorker.Get()));
            }
            ApplicationRecord record;
            if (!useWorker) {
                record = RunApplication(folder, options, services);
            } else if (std::optional<ApplicationRecord> answered = worker.Run(folder)) {
                record = std::move(*answered);
            } else {
                // The outcome stays at its default, Failed, so a lost worker costs this one
                // application and the thread goes on.
                record.messages.push_back({CString(kWorkerEnded.Get()), MessageKind::Failure});
            }
            run.Finished(turn->index, std::move(record));
        }
    };
    // One thread more than jobs, for the walk. The exchange below returns false to the first
    // thread alone, which walks and then tries for a place in make like the others.
    bool started = platform::RunOnThreads(jobs + 1, [&] {
        if (!walkTaken.exchange(true)) run.Walk(services, root);
        make();
    });
    // rootOpened says something only when the threads ran. A root that cannot be opened ends the
    // run with neither report nor summary.
    if (started && !run.rootOpened) {
        PrintLine(stderr, CString("jadgen: " + FormatText(kRootNotFolder, {root.bytes()})));
        return 1;
    }
    const std::vector<CString>& folders = run.folders;
    const std::vector<std::optional<ApplicationRecord>>& records = run.records;
    const Counts& counts = run.counts;
    const std::vector<CString>& unreadable = run.unreadable;
    run.console.ClearProgress();
    // A Ctrl-C that came after the last application was taken left nothing out, so the run does
    // not count as interrupted.
    bool interrupted = InterruptRequested() && counts.Done() < folders.size();
    // The whole chain of conditions decides between 1 and 0. Skipped applications do not count
    // against the run.
    int status = counts.failed > 0 || !unreadable.empty() || interrupted || !started ? 1 : 0;
    if (!started) PrintLine(stderr, CString(std::string("jadgen: ") + kNoThread.Get()));
    if (interrupted) {
        PrintLine(stderr, CString("jadgen: " + FormatText(kStoppedByInterrupt,
                                                          {std::to_string(folders.size() - counts.Done())})));
    }
    if (report) {
        std::string text = ReportOf(root, folders, records, counts, interrupted)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!WriteReport(services, *report, text + "\n")) {
            PrintLine(stderr, CString("jadgen: " + FormatText(kReportNotWritten, {report->path.bytes()})));
            // A lost report changes the status, but the summary still follows.
            status = 1;
        }
    }
    std::string summary = FormatText(kBatchSummary, {std::to_string(counts.written), std::to_string(counts.skipped),
                                                     std::to_string(counts.failed)});
    std::fputs((summary + "\n").c_str(), stdout);
    return status;
}
