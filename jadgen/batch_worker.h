// The worker processes of jadgen batch. The unzip library finds its target
// folder in the process's current directory, which all threads of a process
// share; in a process of its own, each application extracts while the
// others do. The worker is this program again, under a command that no help
// lists: it reads folders on standard input and answers each with one line
// of JSON on standard output.
//
// A request is the folder's length in bytes as decimal digits, a line feed,
// and the folder's bytes. An answer is the application's record on one line:
//   {"outcome":"written","name":"App","descriptor":"/c/App/App.jad",
//    "messages":[{"text":"...","kind":"failure"}],"notes":["..."],
//    "modules":[{"url":"App.cod","sibling":"","size":3000,"sha1":"0a 1b ... 9f"}]}
// Names may hold any bytes and JSON strings hold Unicode, so each byte of a
// text travels as the character of its value (U+0000 to U+00FF).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jadgen/batch_application.h"
#include "platform/services.h"

inline constexpr const char* kBatchWorkerCommand = "batch-worker";

// The worker's side: the words after its command name are the batch's
// --from-cod, --sha1, --overwrite and --lang, and --root with the
// collection's root. Ctrl-C passes it by; it ends, with 0, when its input
// does. 2 for words or a request it cannot read, 1 when an answer cannot be
// written.
int RunBatchWorkerCommand(const std::vector<std::string>& words, platform::Services& services);

// The words after the command name that give a worker these options and the
// language of this run.
std::vector<std::string> WorkerArguments(const GenerateOptions& options);

// The record as one answer, without its line end, and back; nullopt for a
// line that is no record.
std::string RecordLine(const ApplicationRecord& record);
std::optional<ApplicationRecord> RecordOfLine(std::string_view line);

// The batch's side: one worker, started when first needed and anew after it
// ended. Its input is closed when this goes, and it is waited for.
class BatchWorker {
public:
    BatchWorker(platform::Services& services, std::vector<std::string> arguments);
    ~BatchWorker();
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // Starts the worker when none runs; false when it cannot be started.
    bool Start();
    // The folder's record as the running worker made it; nullopt when the
    // worker ended, or answered what is no record, before its answer came.
    // It is then gone, and Start makes a new one.
    std::optional<ApplicationRecord> Run(const CString& folder);

private:
    void Stop();

    platform::Services& m_services;
    std::vector<std::string> m_arguments;
    platform::ChildProcess m_child;
    std::string m_pending;  // what came after the last answer
};
