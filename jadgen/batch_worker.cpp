/*
 * Holds both ends of the pipe between a batch and its worker process. BatchWorker starts this
 * program again, sends one folder at a time and reads up to a line feed; RunBatchWorkerCommand, in
 * the child, loops over the requests, runs each application and sends its record back. RecordLine
 * and RecordOfLine are two halves of one format, so a field changed in one must change in the
 * other. Requests and answers are paired by order alone, which is why an unreadable answer ends
 * the worker instead of being skipped.
 */
#include "jadgen/batch_worker.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "jad/descriptor.h"
#include "jadgen/arguments.h"
#include "jadgen/console.h"
#include "jadgen/usage.h"
#include "platform/language.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

using nlohmann::json;

// Longer than any folder path a system takes.
constexpr size_t kLongestRequest = 1 << 20;
// An answer this long is no answer of ours.
constexpr size_t kLongestAnswer = size_t{64} << 20;

// Each byte from 0x80 up becomes the two UTF-8 bytes of the character with that value: 0xE9 gives
// 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. The result is valid UTF-8 whatever the bytes were, and
// json's dump() throws on a string that is not.
std::string ToWire(const std::string& bytes) {
    std::string wire;
    wire.reserve(bytes.size());
    for (char ch : bytes) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            wire += ch;
        } else {
            wire += static_cast<char>(0xC0 | (byte >> 6));
            wire += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return wire;
}

std::optional<std::string> FromWire(const std::string& wire) {
    std::string bytes;
    bytes.reserve(wire.size());
    for (size_t i = 0; i < wire.size(); ++i) {
        auto lead = static_cast<unsigned char>(wire[i]);
        if (lead < 0x80) {
            bytes += wire[i];
            continue;
        }
        // Only 0xC2 and 0xC3 lead the characters U+0080 to U+00FF; other leads, and a lead with
        // nothing after it, are refused. 0xC3 0xA9 comes back as (3 << 6) | 0x29 = 0xE9.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= wire.size()) return std::nullopt;
        auto next = static_cast<unsigned char>(wire[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    }
    return bytes;
}

// The digest as the descriptor writes it: two hex digits a byte, a space
// between bytes.
std::optional<platform::Sha1Digest> DigestOfText(const std::string& text) {
    platform::Sha1Digest digest{};
    // The last pair has no space after it, so 20 bytes take 20 * 3 - 1 = 59 characters. This check
    // also keeps the indexes below inside the text.
    if (text.size() != digest.size() * 3 - 1) return std::nullopt;
    auto value = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < digest.size(); ++i) {
        int high = value(text[3 * i]);
        int low = value(text[3 * i + 1]);
        if (high < 0 || low < 0 || (3 * i + 2 < text.size() && text[3 * i + 2] != ' ')) return std::nullopt;
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

// The text of a wire string; false when it is none.
bool TextOf(const json& value, CString& text) {
    if (!value.is_string()) return false;
    std::optional<std::string> bytes = FromWire(value.get_ref<const std::string&>());
    if (!bytes) return false;
    text = CString(*bytes);
    return true;
}

bool ModuleOf(const json& entry, DescriptorModule& module) {
    // value() throws on anything but an object, so that test comes first. A missing key yields
    // null, which TextOf refuses.
    if (!entry.is_object() || !TextOf(entry.value("url", json()), module.name) ||
        !TextOf(entry.value("sibling", json()), module.siblingNumber))
        return false;
    const json& size = entry.value("size", json());
    // Negative and fractional numbers are not unsigned, and one above UINT32_MAX would lose its
    // high bits in the conversion below.
    if (!size.is_number_unsigned() || size.get<uint64_t>() > UINT32_MAX) return false;
    module.size = size.get<uint32_t>();
    // A missing digest is allowed and leaves module.sha1 as it was; one that is present but
    // unreadable fails the module.
    if (entry.contains("sha1")) {
        const json& digest = entry["sha1"];
        if (!digest.is_string() || !(module.sha1 = DigestOfText(digest.get<std::string>()))) return false;
    }
    return true;
}

bool MessageOf(const json& entry, BatchMessage& message) {
    if (!entry.is_object() || !TextOf(entry.value("text", json()), message.text)) return false;
    const json& kind = entry.value("kind", json());
    if (kind == "success") {
        message.kind = MessageKind::Success;
    } else if (kind == "failure") {
        message.kind = MessageKind::Failure;
    } else {
        return false;
    }
    return true;
}

// "LENGTH\n" and the folder's bytes; nullopt at the input's end, or, with
// `malformed` set, for anything else.
std::optional<std::string> ReadRequest(std::FILE* in, bool& malformed) {
    malformed = false;
    size_t length = 0;
    size_t digits = 0;
    for (int ch = std::getc(in); ch != '\n'; ch = std::getc(in)) {
        // Input that ends before a digit is the orderly end. After a digit, EOF falls to the next
        // test and is malformed.
        if (ch == EOF && digits == 0) return std::nullopt;
        // Seven digits keep the length at 9999999 or less, so the sum cannot overflow and the
        // buffer, made before the limit is checked, stays small.
        if (ch < '0' || ch > '9' || ++digits > 7) {
            malformed = true;
            return std::nullopt;
        }
        length = length * 10 + static_cast<size_t>(ch - '0');
    }
    std::string folder(length, '\0');
    // A bare line feed has no digits and is malformed, while "0" and a line feed give an empty
    // folder.
    if (digits == 0 || length > kLongestRequest || std::fread(folder.data(), 1, length, in) != length) {
        malformed = true;
        return std::nullopt;
    }
    return folder;
}

}  // namespace

std::string RecordLine(const ApplicationRecord& record) {
    // json::array() lets an empty list come out as []; a default json would be null, which
    // RecordOfLine refuses.
    json messages = json::array();
    for (const BatchMessage& message : record.messages)
        messages.push_back({{"text", ToWire(message.text.bytes())},
                            {"kind", message.kind == MessageKind::Success ? "success" : "failure"}});
    json notes = json::array();
    for (const CString& note : record.notes) notes.push_back(ToWire(note.bytes()));
    json modules = json::array();
    for (const DescriptorModule& module : record.modules) {
        json entry = {{"url", ToWire(module.name.bytes())},
                      {"sibling", ToWire(module.siblingNumber.bytes())},
                      {"size", module.size}};
        if (module.sha1) entry["sha1"] = DescriptorSha1Text(*module.sha1).bytes();
        modules.push_back(std::move(entry));
    }
    // dump() without an indent writes one line and escapes line breaks inside strings, so a raw
    // line feed can mark the answer's end.
    return json{{"outcome", OutcomeWord(record.outcome)},
                {"name", ToWire(record.name.bytes())},
                {"descriptor", ToWire(record.descriptorPath.bytes())},
                {"messages", std::move(messages)},
                {"notes", std::move(notes)},
                {"modules", std::move(modules)}}
        .dump();
}

std::optional<ApplicationRecord> RecordOfLine(std::string_view line) {
    // With the last argument false, bad JSON gives a discarded value instead of an exception, and
    // that is no object.
    json answer = json::parse(line.begin(), line.end(), nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    ApplicationRecord record;
    const json& outcome = answer.value("outcome", json());
    std::optional<BatchOutcome> named = outcome.is_string() ? OutcomeNamed(outcome.get<std::string>()) : std::nullopt;
    if (!named || !TextOf(answer.value("name", json()), record.name) ||
        !TextOf(answer.value("descriptor", json()), record.descriptorPath))
        return std::nullopt;
    record.outcome = *named;
    const json& messages = answer.value("messages", json());
    const json& notes = answer.value("notes", json());
    const json& modules = answer.value("modules", json());
    if (!messages.is_array() || !notes.is_array() || !modules.is_array()) return std::nullopt;
    for (const json& entry : messages) {
        // The entry is appended first and filled in place; if it fails, the whole local record is
        // dropped with it.
        if (!MessageOf(entry, record.messages.emplace_back())) return std::nullopt;
    }
    for (const json& entry : notes) {
        if (!TextOf(entry, record.notes.emplace_back())) return std::nullopt;
    }
    for (const json& entry : modules) {
        if (!ModuleOf(entry, record.modules.emplace_back())) return std::nullopt;
    }
    return record;
}

std::vector<std::string> WorkerArguments(const GenerateOptions& options) {
    std::vector<std::string> words = {"--lang", platform::CurrentLanguage() == platform::Language::English ? "en" : "zh"};
    if (options.fromCod) words.emplace_back("--from-cod");
    if (options.sha1) words.emplace_back("--sha1");
    // The word says the opposite of the field; RunBatchWorkerCommand turns it back.
    if (!options.keepExisting) words.emplace_back("--overwrite");
    words.emplace_back("--root");
    words.push_back(options.collectionRoot.bytes());
    return words;
}

int RunBatchWorkerCommand(const std::vector<std::string>& words, platform::Services& services) {
    // Has to list every option WorkerArguments can write.
    static const std::vector<OptionRule> kOptions = {
        {"--lang", true}, {"--from-cod", false}, {"--sha1", false}, {"--overwrite", false}, {"--root", true}};
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(words, kOptions, parsed, error) || !parsed.operands.empty()) {
        // Errors go to standard error, since the batch reads standard output as answers.
        std::fprintf(stderr, "jadgen: %s: %s\n", kBatchWorkerCommand, error.c_str());
        return 2;
    }
    // The batch decides when to stop: the application under way always ends.
    IgnoreInterrupt();
    GenerateOptions options;
    options.fromCod = parsed.Has("--from-cod");
    options.sha1 = parsed.Has("--sha1");
    options.keepExisting = !parsed.Has("--overwrite");
    std::optional<std::string> root = parsed.Last("--root");
    if (!root || root->empty()) {
        std::fprintf(stderr, "jadgen: %s: --root\n", kBatchWorkerCommand);
        return 2;
    }
    options.collectionRoot = CString(*root);
    UnzipDllKeeper keeper(services);
    for (;;) {
        bool malformed = false;
        std::optional<std::string> folder = ReadRequest(stdin, malformed);
        if (!folder) return malformed ? 2 : 0;
        std::string answer = RecordLine(RunApplication(CString(*folder), options, services)) + "\n";
        // Without the flush the answer could sit in the buffer while the batch waits for it and
        // this loop waits for the next request.
        if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
            return 1;
    }
}

BatchWorker::BatchWorker(platform::Services& services, std::vector<std::string> arguments)
    : m_services(services), m_arguments(std::move(arguments)) {
    // Callers pass the words without the command name, as WorkerArguments returns them.
    m_arguments.insert(m_arguments.begin(), kBatchWorkerCommand);
}

BatchWorker::~BatchWorker() { Stop(); }

bool BatchWorker::Start() {
    // A worker that died by itself still counts as running here; Run finds out when a write or
    // read fails, and Stop then clears m_child.
    return m_child.process != platform::kNoProcess || m_services.StartOwnProgram(m_arguments, m_child);
}

std::optional<ApplicationRecord> BatchWorker::Run(const CString& folder) {
    if (m_child.process == platform::kNoProcess) return std::nullopt;
    std::string request = std::to_string(folder.bytes().size()) + "\n" + folder.bytes();
    if (!m_services.WriteToFile(m_child.input, request)) {
        Stop();
        return std::nullopt;
    }
    size_t searched = 0;
    std::string chunk;
    for (;;) {
        size_t end = m_pending.find('\n', searched);
        if (end != std::string::npos) {
            // The view points into m_pending, so the record is read before the erase. What follows
            // the line feed stays for the next call.
            std::optional<ApplicationRecord> record = RecordOfLine(std::string_view(m_pending).substr(0, end));
            m_pending.erase(0, end + 1);
            if (!record) Stop();
            return record;
        }
        // The next search begins at the new chunk, so a long answer is not scanned again from its
        // start.
        searched = m_pending.size();
        if (m_pending.size() > kLongestAnswer || !m_services.ReadFromPipe(m_child.output, chunk)) {
            Stop();
            return std::nullopt;
        }
        m_pending += chunk;
    }
}

void BatchWorker::Stop() {
    if (m_child.process == platform::kNoProcess) return;
    // Its input's end tells the worker to go once its application is done.
    m_services.CloseFile(m_child.input);
    // Closed before the wait: a worker blocked on writing into a full pipe would otherwise never
    // end, nor would the wait.
    m_services.CloseFile(m_child.output);
    m_services.WaitForChild(m_child.process);
    m_child = platform::ChildProcess();
    // Leftover bytes of this worker would otherwise be read as the next one's first answer.
    m_pending.clear();
}
