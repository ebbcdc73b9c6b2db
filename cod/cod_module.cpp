#include "cod/cod_module.h"

#include <optional>

namespace {

// The file starts with one of these.
constexpr std::string_view kModuleSignature("\xDE\xC0\xFF\xFF", 4);
constexpr std::string_view kArchiveSignature("PK\x03\x04", 4);

// The module header, little-endian like the rest of the module.
constexpr size_t kTimestampAt = 0x0C;  // u32
constexpr size_t kCodeSizeAt = 0x26;   // u16
constexpr size_t kDataSizeAt = 0x28;   // u16
constexpr size_t kModuleHeaderSize = 0x2C;
// The code segment follows the header; the data segment follows the code.

// The data segment's own header, from the segment's start.
constexpr size_t kModuleCountAt = 0x04;  // u8
constexpr size_t kClassCountAt = 0x05;   // u8
constexpr size_t kDataHeaderSize = 0x34;
// Behind it, u16 offsets from the segment's start: one per class, then one
// per module name, then one per module version. Entry 0 of the names and
// versions is the module itself; the others are its imports.
constexpr size_t kOffsetSize = 2;

// Reads little-endian numbers at a position; a read that would pass the
// end gives nothing and leaves the position where it was.
class LittleEndianCursor {
public:
    explicit LittleEndianCursor(std::string_view bytes) : m_bytes(bytes) {}

    void MoveTo(size_t position) { m_position = position; }

    std::optional<uint8_t> U8() { return Read<uint8_t>(); }
    std::optional<uint16_t> U16() { return Read<uint16_t>(); }
    std::optional<uint32_t> U32() { return Read<uint32_t>(); }

    std::optional<uint8_t> U8At(size_t position) {
        MoveTo(position);
        return U8();
    }
    std::optional<uint16_t> U16At(size_t position) {
        MoveTo(position);
        return U16();
    }
    std::optional<uint32_t> U32At(size_t position) {
        MoveTo(position);
        return U32();
    }

private:
    template <typename Unsigned>
    std::optional<Unsigned> Read() {
        constexpr size_t width = sizeof(Unsigned);
        if (m_position > m_bytes.size() || m_bytes.size() - m_position < width) return std::nullopt;
        Unsigned value = 0;
        for (size_t i = 0; i < width; ++i) {
            auto byte = static_cast<unsigned char>(m_bytes[m_position + i]);
            value = static_cast<Unsigned>(value | static_cast<Unsigned>(byte) << (8 * i));
        }
        m_position += width;
        return value;
    }

    std::string_view m_bytes;
    size_t m_position = 0;
};

UnreadableCod Refuse(std::string reason) { return UnreadableCod{std::move(reason)}; }

// A module name or version: printable ASCII ended by a NUL, all inside the
// data segment. `what` names the entry in a refusal.
std::variant<std::string, UnreadableCod> ReadString(std::string_view data, std::optional<uint16_t> offset,
                                                    const std::string& what) {
    if (!offset) return Refuse("the table entry of " + what + " lies past the end of the data segment");
    if (*offset >= data.size()) return Refuse(what + " points outside the data segment");
    std::string_view rest = data.substr(*offset);
    size_t end = rest.find('\0');
    if (end == std::string_view::npos) return Refuse(what + " has no NUL before the end of the data segment");
    std::string_view text = rest.substr(0, end);
    for (char ch : text) {
        if (ch < 0x20 || ch > 0x7E) return Refuse(what + " holds a byte that is not printable ASCII");
    }
    return std::string(text);
}

std::string EntryName(const char* kind, size_t entry) { return "module " + std::string(kind) + " " + std::to_string(entry); }

CodContents ReadModule(std::string_view file) {
    if (file.size() < kModuleHeaderSize) return Refuse("the file is shorter than the 44-byte module header");
    // The header fits, so these reads do.
    LittleEndianCursor header(file);
    const uint32_t timestamp = *header.U32At(kTimestampAt);
    const uint16_t codeSize = *header.U16At(kCodeSizeAt);
    const uint16_t dataSize = *header.U16At(kDataSizeAt);

    const size_t dataStart = kModuleHeaderSize + codeSize;
    if (dataStart > file.size() || file.size() - dataStart < dataSize)
        return Refuse("the code and data sizes in the header run past the end of the file");
    const std::string_view data = file.substr(dataStart, dataSize);
    if (data.size() < kDataHeaderSize) return Refuse("the data segment is shorter than its 52-byte header");

    LittleEndianCursor segment(data);
    const uint8_t moduleCount = *segment.U8At(kModuleCountAt);
    const uint8_t classCount = *segment.U8At(kClassCountAt);
    if (moduleCount == 0) return Refuse("the module lists no name of its own");

    const size_t namesAt = kDataHeaderSize + kOffsetSize * classCount;
    const size_t versionsAt = namesAt + kOffsetSize * moduleCount;
    std::vector<CodModuleName> names;
    for (size_t entry = 0; entry < moduleCount; ++entry) {
        auto name = ReadString(data, segment.U16At(namesAt + kOffsetSize * entry), EntryName("name", entry));
        if (auto* refusal = std::get_if<UnreadableCod>(&name)) return *refusal;
        if (std::get<std::string>(name).empty()) return Refuse(EntryName("name", entry) + " is empty");
        auto version =
            ReadString(data, segment.U16At(versionsAt + kOffsetSize * entry), EntryName("version", entry));
        if (auto* refusal = std::get_if<UnreadableCod>(&version)) return *refusal;
        names.push_back({std::move(std::get<std::string>(name)), std::move(std::get<std::string>(version))});
    }

    CodModule module;
    module.own = std::move(names.front());
    module.timestamp = timestamp;
    module.imports.assign(std::make_move_iterator(names.begin() + 1), std::make_move_iterator(names.end()));
    return module;
}

}  // namespace

CodContents ReadCodContents(std::string_view fileBytes) {
    if (fileBytes.starts_with(kArchiveSignature)) return CodSiblingArchive{};
    if (fileBytes.size() < kModuleSignature.size()) return Refuse("the file is too short to be a module");
    if (!fileBytes.starts_with(kModuleSignature))
        return Refuse("the file begins neither as a module (DE C0 FF FF) nor as a sibling archive (PK 03 04)");
    return ReadModule(fileBytes);
}
