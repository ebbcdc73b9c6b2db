/*
 * Builds zip archives in memory, byte by byte, with header fields that a test can make disagree
 * with the data. Add encodes a member, appends its local part to m_bytes and queues a central
 * entry; Finish then writes the queued entries and the end records after a copy of those bytes.
 * Offsets count from m_startOffset, so an archive can stand behind other bytes. Zip and MakeZip
 * wrap these steps for a plain list of members.
 */
#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace testing_support {
namespace {

constexpr uint32_t kMarker32 = 0xFFFFFFFF;

// Writes the lowest bytes first and drops what does not fit the width: 0x12345 at width 2 becomes
// 45 23.
void AppendLe(std::string& bytes, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

struct Encoded {
    std::string stored;
    uint32_t crc;
    uint64_t uncompressedSize;
};

// The declared values replace what goes into the headers and leave the stored bytes alone, which
// is how a test gets a wrong CRC or size. Any method other than kZipStored has its data deflated,
// while the headers still carry the method number as given.
Encoded Encode(const ZipMember& member) {
    std::string stored = member.storedData.value_or(member.method == kZipStored ? member.data
                                                                                            : RawDeflate(member.data));
    return {std::move(stored), member.declaredCrc.value_or(Crc32(member.data)),
            member.declaredSize.value_or(member.data.size())};
}

// The length field counts the values alone, without the four bytes of id and length: two values
// give 16, three give 24.
std::string Zip64Extra(std::initializer_list<uint64_t> values) {
    std::string extra;
    AppendLe(extra, 0x0001, 2);
    AppendLe(extra, 8 * values.size(), 2);
    for (uint64_t value : values) AppendLe(extra, value, 8);
    return extra;
}

}  // namespace

std::string RawDeflate(std::string_view data) {
    z_stream stream{};
    // The negative window size asks zlib for a bare deflate stream, without its own header and
    // checksum, which is the form a zip member holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives the largest possible result for this stream, so a single call with
    // Z_FINISH can take all the input; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream is released before the status is judged, so the throw below does not leak it.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

uint32_t Crc32(std::string_view data) {
    return static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

uint64_t ZipBuilder::Add(const ZipMember& member) {
    // Taken before anything is appended: with a start offset of 100 and 50 bytes already written,
    // this member's header stands at 150.
    const uint64_t offset = m_startOffset + m_bytes.size();
    const Encoded encoded = Encode(member);
    const bool descriptor = (member.flags & kZipFlagDataDescriptor) != 0;
    // The local extra field carries the two sizes, uncompressed first. With a descriptor they are
    // zeros here too, since the real ones follow the data.
    const std::string extra =
        (member.zip64 ? Zip64Extra({descriptor ? 0 : encoded.uncompressedSize, descriptor ? 0 : encoded.stored.size()})
                      : "") +
        member.localExtra;

    AppendLe(m_bytes, 0x04034b50, 4);
    AppendLe(m_bytes, member.zip64 ? 45 : 20, 2);
    AppendLe(m_bytes, member.flags, 2);
    AppendLe(m_bytes, member.method, 2);
    AppendLe(m_bytes, 0, 4);  // time, date
    AppendLe(m_bytes, descriptor ? 0 : encoded.crc, 4);
    AppendLe(m_bytes, member.zip64 ? kMarker32 : descriptor ? 0 : encoded.stored.size(), 4);
    AppendLe(m_bytes, member.zip64 ? kMarker32 : descriptor ? 0 : encoded.uncompressedSize, 4);
    AppendLe(m_bytes, member.name.size(), 2);
    AppendLe(m_bytes, extra.size(), 2);
    m_bytes += member.name;
    m_bytes += extra;
    m_bytes += encoded.stored;
    // The descriptor puts the stored size before the uncompressed one, the reverse of the ZIP64
    // extra field. A ZIP64 member widens both from 4 to 8 bytes.
    if (descriptor) {
        if (member.descriptorSignature) AppendLe(m_bytes, 0x08074b50, 4);
        AppendLe(m_bytes, encoded.crc, 4);
        AppendLe(m_bytes, encoded.stored.size(), member.zip64 ? 8 : 4);
        AppendLe(m_bytes, encoded.uncompressedSize, member.zip64 ? 8 : 4);
    }
    AddCentralEntry(member, encoded.crc, encoded.stored.size(), encoded.uncompressedSize, offset);
    return offset;
}

void ZipBuilder::AddCentralEntry(const ZipMember& member, uint64_t localOffset) {
    // Encodes the member just for its CRC and sizes; nothing is added to m_bytes, so localOffset
    // has to point at a header that gets there some other way.
    const Encoded encoded = Encode(member);
    AddCentralEntry(member, encoded.crc, encoded.stored.size(), encoded.uncompressedSize, localOffset);
}

void ZipBuilder::AddCentralEntry(const ZipMember& member, uint32_t crc, uint64_t storedSize,
                                 uint64_t uncompressedSize, uint64_t localOffset) {
    ZipMember fields = member;
    // The sizes and CRC are already worked out, so the contents are dropped rather than held a
    // second time beside m_bytes.
    fields.data.clear();
    fields.storedData.reset();
    m_central.push_back({std::move(fields), crc, storedSize, uncompressedSize, localOffset});
}

std::string ZipBuilder::Finish(std::string_view comment, bool zip64EndRecords) const {
    // Works on a copy, so the builder is unchanged and can take more members and be finished
    // again.
    std::string archive = m_bytes;
    const uint64_t directoryOffset = m_startOffset + archive.size();
    for (const CentralEntry& entry : m_central) {
        const ZipMember& member = entry.member;
        const uint64_t offset = entry.localOffset;
        const std::string extra =
            (member.zip64 ? Zip64Extra({entry.uncompressedSize, entry.storedSize, offset}) : "") + member.centralExtra;
        AppendLe(archive, 0x02014b50, 4);
        AppendLe(archive, member.versionMadeBy, 2);
        AppendLe(archive, member.zip64 ? 45 : 20, 2);
        AppendLe(archive, member.flags, 2);
        AppendLe(archive, member.method, 2);
        AppendLe(archive, 0, 4);  // time, date
        AppendLe(archive, entry.crc, 4);
        AppendLe(archive, member.zip64 ? kMarker32 : entry.storedSize, 4);
        AppendLe(archive, member.zip64 ? kMarker32 : entry.uncompressedSize, 4);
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
    // The start offset is in both terms and cancels out, leaving the length of the central entries
    // alone.
    const uint64_t directorySize = m_startOffset + archive.size() - directoryOffset;
    if (zip64EndRecords) {
        const uint64_t endOffset = m_startOffset + archive.size();
        AppendLe(archive, 0x06064b50, 4);
        // The count leaves out the signature and this field itself: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        AppendLe(archive, 44, 8);  // size of the rest of the record
        AppendLe(archive, 45, 2);
        AppendLe(archive, 45, 2);
        AppendLe(archive, 0, 4);
        AppendLe(archive, 0, 4);
        AppendLe(archive, m_central.size(), 8);
        AppendLe(archive, m_central.size(), 8);
        AppendLe(archive, directorySize, 8);
        AppendLe(archive, directoryOffset, 8);
        AppendLe(archive, 0x07064b50, 4);
        AppendLe(archive, 0, 4);
        AppendLe(archive, endOffset, 8);
        AppendLe(archive, 1, 4);
    }
    // The markers send a reader to the ZIP64 record for the real count, size and offset, even when
    // the values would have fitted here.
    const uint64_t entries = zip64EndRecords ? 0xFFFF : m_central.size();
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

std::string Zip(const std::vector<ZipMember>& members, std::string_view comment) {
    ZipBuilder builder;
    for (const ZipMember& member : members) builder.Add(member);
    return builder.Finish(comment);
}

std::string MakeZip(std::vector<ZipMember> members, bool deflate) {
    for (ZipMember& member : members) member.method = deflate ? kZipDeflated : kZipStored;
    return Zip(members);
}

}  // namespace testing_support
