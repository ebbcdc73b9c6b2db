#include "cod/cod_module.h"

#include <cstdio>
#include <optional>

namespace {

using platform::Text;

namespace reasons {

inline constexpr Text kTooShort = {"文件太短，不可能是模块", "the file is too short to be a module"};
inline constexpr Text kNeitherSignature = {
    "文件的开头既不是模块（DE C0 FF FF），也不是兄弟文件的压缩包（PK 03 04）",
    "the file begins neither as a module (DE C0 FF FF) nor as a sibling archive (PK 03 04)"};
inline constexpr Text kHeaderCut = {"文件比 44 字节的模块头还短", "the file is shorter than the 44-byte module header"};
inline constexpr Text kSizesPastEnd = {"模块头中的代码大小和数据大小超出了文件末尾",
                                       "the code and data sizes in the header run past the end of the file"};
inline constexpr Text kDataHeaderCut = {"数据段比它 52 字节的头还短",
                                        "the data segment is shorter than its 52-byte header"};
inline constexpr Text kNoOwnName = {"模块没有列出它自己的名称", "the module lists no name of its own"};
// These name a table entry in place of %s.
inline constexpr Text kEntryPastEnd = {"%s 的表项超出了数据段的末尾",
                                       "the table entry of %s lies past the end of the data segment"};
inline constexpr Text kEntryOutside = {"%s 指向数据段之外", "%s points outside the data segment"};
inline constexpr Text kEntryWithoutNul = {"%s 在数据段结束之前没有 NUL",
                                          "%s has no NUL before the end of the data segment"};
inline constexpr Text kEntryNotAscii = {"%s 含有不是可打印 ASCII 的字节", "%s holds a byte that is not printable ASCII"};
inline constexpr Text kEntryEmpty = {"%s 是空的", "%s is empty"};
// The entries themselves, by their number.
inline constexpr Text kNameEntry = {"模块名称 %zu", "module name %zu"};
inline constexpr Text kVersionEntry = {"模块版本 %zu", "module version %zu"};

}  // namespace reasons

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

UnreadableCod Refuse(Text reason) { return UnreadableCod{reason}; }

using Table = UnreadableCod::Table;

// A module name or version: printable ASCII ended by a NUL, all inside the
// data segment. `table` and `entry` name it in a refusal.
std::variant<std::string, UnreadableCod> ReadString(std::string_view data, std::optional<uint16_t> offset,
                                                    Table table, size_t entry) {
    auto refuse = [&](Text reason) { return UnreadableCod{reason, table, entry}; };
    if (!offset) return refuse(reasons::kEntryPastEnd);
    if (*offset >= data.size()) return refuse(reasons::kEntryOutside);
    std::string_view rest = data.substr(*offset);
    size_t end = rest.find('\0');
    if (end == std::string_view::npos) return refuse(reasons::kEntryWithoutNul);
    std::string_view text = rest.substr(0, end);
    for (char ch : text) {
        if (ch < 0x20 || ch > 0x7E) return refuse(reasons::kEntryNotAscii);
    }
    return std::string(text);
}

template <typename Value>
std::string Formatted(const char* format, Value value) {
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return {};
    std::string said(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(said.data(), said.size(), format, value);
    said.resize(static_cast<size_t>(length));
    return said;
}

CodContents ReadModule(std::string_view file) {
    if (file.size() < kModuleHeaderSize) return Refuse(reasons::kHeaderCut);
    // The header fits, so these reads do.
    LittleEndianCursor header(file);
    const uint32_t timestamp = *header.U32At(kTimestampAt);
    const uint16_t codeSize = *header.U16At(kCodeSizeAt);
    const uint16_t dataSize = *header.U16At(kDataSizeAt);

    const size_t dataStart = kModuleHeaderSize + codeSize;
    if (dataStart > file.size() || file.size() - dataStart < dataSize)
        return Refuse(reasons::kSizesPastEnd);
    const std::string_view data = file.substr(dataStart, dataSize);
    if (data.size() < kDataHeaderSize) return Refuse(reasons::kDataHeaderCut);

    LittleEndianCursor segment(data);
    const uint8_t moduleCount = *segment.U8At(kModuleCountAt);
    const uint8_t classCount = *segment.U8At(kClassCountAt);
    if (moduleCount == 0) return Refuse(reasons::kNoOwnName);

    const size_t namesAt = kDataHeaderSize + kOffsetSize * classCount;
    const size_t versionsAt = namesAt + kOffsetSize * moduleCount;
    std::vector<CodModuleName> names;
    for (size_t entry = 0; entry < moduleCount; ++entry) {
        auto name = ReadString(data, segment.U16At(namesAt + kOffsetSize * entry), Table::Names, entry);
        if (auto* refusal = std::get_if<UnreadableCod>(&name)) return *refusal;
        if (std::get<std::string>(name).empty()) return UnreadableCod{reasons::kEntryEmpty, Table::Names, entry};
        auto version = ReadString(data, segment.U16At(versionsAt + kOffsetSize * entry), Table::Versions, entry);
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
    if (fileBytes.size() < kModuleSignature.size()) return Refuse(reasons::kTooShort);
    if (!fileBytes.starts_with(kModuleSignature))
        return Refuse(reasons::kNeitherSignature);
    return ReadModule(fileBytes);
}

std::string UnreadableCod::In(platform::Language language) const {
    if (table == Table::None) return reason.In(language);
    const Text& entryName = table == Table::Names ? reasons::kNameEntry : reasons::kVersionEntry;
    return Formatted(reason.In(language), Formatted(entryName.In(language), entry).c_str());
}
