/*
 * Makes one application of a collection: reaches its folder from the collection root, fills the
 * form for it, runs the generator and folds the result into an ApplicationRecord. Nothing is
 * printed here: messages reach the record through a sink and notes through a callback, for the
 * caller to show later. One table pairs each outcome with its word and is read in both directions.
 */
#include "jadgen/batch_application.h"

#include "jad/collection.h"
#include "jadgen/folder_generate.h"
#include "jadgen/texts.h"

namespace {

// Keeps an application's messages, to be shown together once it ends.
class RecordingSink final : public GenerateSink {
public:
    explicit RecordingSink(std::vector<BatchMessage>& messages) : m_messages(messages) {}
    void ShowMessage(const CString& text, MessageKind kind) override { m_messages.push_back({text, kind}); }
    void EndWaitCursor() override {}

private:
    std::vector<BatchMessage>& m_messages;
};

constexpr struct {
    BatchOutcome outcome;
    const char* word;
} kOutcomeWords[] = {
    {BatchOutcome::Written, "written"},
    {BatchOutcome::Skipped, "skipped"},
    {BatchOutcome::Failed, "failed"},
};

}  // namespace

const char* OutcomeWord(BatchOutcome outcome) {
    for (const auto& entry : kOutcomeWords)
        if (entry.outcome == outcome) return entry.word;
    return "failed";
}

std::optional<BatchOutcome> OutcomeNamed(std::string_view word) {
    for (const auto& entry : kOutcomeWords)
        if (word == entry.word) return entry.outcome;
    return std::nullopt;
}

ApplicationRecord RunApplication(const CString& folder, const GenerateOptions& options,
                                 platform::Services& services) {
    // Starts out as Failed, so the early return below needs no outcome of its own.
    ApplicationRecord record;
    platform::OpenedFolder reached(services, OpenApplicationFolder(services, options.collectionRoot, folder));
    if (!reached.IsOpen()) {
        record.messages.push_back(
            {CString(FormatText(jadgen_texts::kApplicationUnreachable, {folder.bytes()})), MessageKind::Failure});
        return record;
    }
    GenerateForm form = FormForOpenedFolder(services, folder, reached.get());
    // Writes straight into record.messages, so the record has to outlive the sink.
    RecordingSink sink(record.messages);
    GenerateOutcome outcome =
        RunGenerate(form, services, sink, options, [&](const CString& text) { record.notes.push_back(text); });
    record.name = form.name;
    if (!outcome.descriptorName.IsEmpty()) {
        // Cuts the four characters of the extension: "App.jad" has 7, which leaves "App". Without
        // a descriptor name the form's name stays.
        record.name = outcome.descriptorName.Left(outcome.descriptorName.GetLength() - 4);
        record.descriptorPath = platform::JoinPath(outcome.folder, outcome.descriptorName);
    }
    switch (outcome.result) {
    case GenerateResult::Written:
        record.outcome = BatchOutcome::Written;
        record.modules = std::move(outcome.modules);
        break;
    case GenerateResult::DescriptorKept:
        record.outcome = BatchOutcome::Skipped;
        record.notes.push_back(
            CString(FormatText(jadgen_texts::kDescriptorKept, {outcome.descriptorName.bytes()})));
        break;
    // Any result but the two above counts as failed; its messages are in the record already.
    default:
        record.outcome = BatchOutcome::Failed;
        break;
    }
    return record;
}
