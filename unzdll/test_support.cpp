#include "unzdll/test_support.h"

#include <zlib.h>

#include "unzdll/member_data.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace unzdll_test {
namespace {

constexpr std::uint32_t kMarker32 = 0xFFFFFFFF;

void AppendLe(std::string& bytes, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

struct Encoded {
    std::string stored;
    std::uint32_t crc;
    std::uint64_t uncompressedSize;
};

Encoded Encode(const TestMember& member) {
    std::string stored = member.storedData.value_or(member.method == unzdll::kMethodStored ? member.content
                                                                                            : RawDeflate(member.content));
    return {std::move(stored), member.declaredCrc.value_or(Crc32(member.content)),
            member.declaredSize.value_or(member.content.size())};
}

std::string Zip64Extra(std::initializer_list<std::uint64_t> values) {
    std::string extra;
    AppendLe(extra, 0x0001, 2);
    AppendLe(extra, 8 * values.size(), 2);
    for (std::uint64_t value : values) AppendLe(extra, value, 8);
    return extra;
}

}  // namespace

unzdll::ByteView View(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string RawDeflate(std::string_view content) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::uint32_t Crc32(std::string_view content) {
    return static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
}

void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint64_t ZipBuilder::Add(const TestMember& member) {
    const std::uint64_t offset = bytes_.size();
    const Encoded encoded = Encode(member);
    const bool descriptor = (member.flags & unzdll::kFlagDataDescriptor) != 0;
    const std::string extra =
        (member.zip64 ? Zip64Extra({descriptor ? 0 : encoded.uncompressedSize, descriptor ? 0 : encoded.stored.size()})
                      : "") +
        member.localExtra;

    AppendLe(bytes_, 0x04034b50, 4);
    AppendLe(bytes_, member.zip64 ? 45 : 20, 2);
    AppendLe(bytes_, member.flags, 2);
    AppendLe(bytes_, member.method, 2);
    AppendLe(bytes_, 0, 4);  // time, date
    AppendLe(bytes_, descriptor ? 0 : encoded.crc, 4);
    AppendLe(bytes_, member.zip64 ? kMarker32 : descriptor ? 0 : encoded.stored.size(), 4);
    AppendLe(bytes_, member.zip64 ? kMarker32 : descriptor ? 0 : encoded.uncompressedSize, 4);
    AppendLe(bytes_, member.name.size(), 2);
    AppendLe(bytes_, extra.size(), 2);
    bytes_ += member.name;
    bytes_ += extra;
    bytes_ += encoded.stored;
    if (descriptor) {
        if (member.descriptorSignature) AppendLe(bytes_, 0x08074b50, 4);
        AppendLe(bytes_, encoded.crc, 4);
        AppendLe(bytes_, encoded.stored.size(), member.zip64 ? 8 : 4);
        AppendLe(bytes_, encoded.uncompressedSize, member.zip64 ? 8 : 4);
    }
    AddCentralEntry(member, offset);
    return offset;
}

void ZipBuilder::AddCentralEntry(const TestMember& member, std::uint64_t localOffset) {
    central_.emplace_back(member, localOffset);
}

std::string ZipBuilder::Finish(std::string_view comment, bool zip64EndRecords) const {
    std::string archive = bytes_;
    const std::uint64_t directoryOffset = archive.size();
    for (const auto& [member, offset] : central_) {
        const Encoded encoded = Encode(member);
        const std::string extra =
            (member.zip64 ? Zip64Extra({encoded.uncompressedSize, encoded.stored.size(), offset}) : "") +
            member.centralExtra;
        AppendLe(archive, 0x02014b50, 4);
        AppendLe(archive, member.versionMadeBy, 2);
        AppendLe(archive, member.zip64 ? 45 : 20, 2);
        AppendLe(archive, member.flags, 2);
        AppendLe(archive, member.method, 2);
        AppendLe(archive, 0, 4);  // time, date
        AppendLe(archive, encoded.crc, 4);
        AppendLe(archive, member.zip64 ? kMarker32 : encoded.stored.size(), 4);
        AppendLe(archive, member.zip64 ? kMarker32 : encoded.uncompressedSize, 4);
        AppendLe(archive, member.name.size(), 2);
        AppendLe(archive, extra.size(), 2);
        AppendLe(archive, 0, 2);  // comment length
        AppendLe(archive, 0, 2);  // disk number start
        AppendLe(archive, 0, 2);  // internal attributes
        AppendLe(archive, member.externalAttributes, 4);
        AppendLe(archive, member.zip64 ? kMarker32 : offset, 4);
        archive += member.name;
        archive += extra;
    }
    const std::uint64_t directorySize = archive.size() - directoryOffset;
    if (zip64EndRecords) {
        const std::uint64_t endOffset = archive.size();
        AppendLe(archive, 0x06064b50, 4);
        AppendLe(archive, 44, 8);  // size of the rest of the record
        AppendLe(archive, 45, 2);
        AppendLe(archive, 45, 2);
        AppendLe(archive, 0, 4);
        AppendLe(archive, 0, 4);
        AppendLe(archive, central_.size(), 8);
        AppendLe(archive, central_.size(), 8);
        AppendLe(archive, directorySize, 8);
        AppendLe(archive, directoryOffset, 8);
        AppendLe(archive, 0x07064b50, 4);
        AppendLe(archive, 0, 4);
        AppendLe(archive, endOffset, 8);
        AppendLe(archive, 1, 4);
    }
    const std::uint64_t entries = zip64EndRecords ? 0xFFFF : central_.size();
    AppendLe(archive, 0x06054b50, 4);
    AppendLe(archive, 0, 2);
    AppendLe(archive, 0, 2);
    AppendLe(archive, entries, 2);
    AppendLe(archive, entries, 2);
    AppendLe(archive, zip64EndRecords ? kMarker32 : directorySize, 4);
    AppendLe(archive, zip64EndRecords ? kMarker32 : directoryOffset, 4);
    AppendLe(archive, comment.size(), 2);
    archive += comment;
    return archive;
}

std::string Zip(const std::vector<TestMember>& members, std::string_view comment) {
    ZipBuilder builder;
    for (const TestMember& member : members) builder.Add(member);
    return builder.Finish(comment);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::set<std::string> ListTree(const std::filesystem::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).generic_string();
        entries.insert(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
    }
    return entries;
}

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    do {
        root_ = std::filesystem::temp_directory_path() / ("unzdll-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(root_));
    std::filesystem::create_directory(Out());
    std::filesystem::current_path(Out());
}

ScratchFolder::~ScratchFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
}

void PrintTo(const MemberOutcome& outcome, std::ostream* out) {
    *out << "{\"" << outcome.name << "\", code " << outcome.code << ", " << outcome.content.size() << " bytes}";
}

std::vector<MemberOutcome> ReadAll(const std::string& archive) {
    const auto directory = unzdll::ReadCentralDirectory(View(archive));
    if (const auto* fault = std::get_if<unzdll::Fault>(&directory)) return {{"", fault->code, ""}};
    const auto& members = std::get<unzdll::CentralDirectory>(directory).members;
    const auto locations = unzdll::LocateMembers(View(archive), std::get<unzdll::CentralDirectory>(directory));
    unzdll::MemberDecoder decoder;
    std::vector<MemberOutcome> outcomes;
    for (const unzdll::Member& member : members) {
        MemberOutcome outcome{member.name, UNZ_OK, ""};
        if (const auto* fault = std::get_if<unzdll::Fault>(&locations[member.index])) {
            outcome.code = fault->code;
        } else {
            const auto& location = std::get<unzdll::MemberLocation>(locations[member.index]);
            const auto stored = View(archive).subspan(static_cast<std::size_t>(location.dataOffset),
                                                      static_cast<std::size_t>(location.dataSize));
            const auto decodeFault = decoder.Decode(stored, member, [&](unzdll::ByteView chunk) {
                outcome.content.append(chunk.begin(), chunk.end());
                return std::optional<unzdll::Fault>();
            });
            if (decodeFault) outcome = {member.name, decodeFault->code, ""};
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace unzdll_test
