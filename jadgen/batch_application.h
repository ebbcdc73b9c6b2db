// One application of a collection through the same Generate as jadgen
// FOLDER, with what it came to kept for the run's lines and report.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "jad/generate.h"
#include "platform/services.h"

enum class BatchOutcome { Written, Skipped, Failed };

// "written", "skipped", "failed": the report's words, in every language.
const char* OutcomeWord(BatchOutcome outcome);
std::optional<BatchOutcome> OutcomeNamed(std::string_view word);

struct BatchMessage {
    CString text;
    MessageKind kind;
};

struct ApplicationRecord {
    BatchOutcome outcome = BatchOutcome::Failed;
    CString name;
    CString descriptorPath;  // written or kept
    std::vector<BatchMessage> messages;  // as the dialog would show them
    std::vector<CString> notes;          // what the dialog leaves unsaid, after them
    std::vector<DescriptorModule> modules;
};

// The folder's form as the dialog fills it, then Generate. The folder is
// one that the walk found below options.collectionRoot, and is reached
// from there again.
ApplicationRecord RunApplication(const CString& folder, const GenerateOptions& options,
                                 platform::Services& services);
