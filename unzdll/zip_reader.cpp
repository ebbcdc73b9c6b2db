#include "unzdll/zip_reader.h"

#include <algorithm>
#include <array>
#include <optional>

namespace unzdll {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint32_t kMarker32 = 0xFFFFFFFF;
constexpr std::uint16_t kMarker16 = 0xFFFF;

constexpr unsigned kHostUnix = 3;
constexpr std::uint32_t kUnixFileTypeMask = 0170000;
constexpr std::uint32_t kUnixSymlink = 0120000;

// Reads little-endian fields in turn. A read past the end yields zero and
// clears Ok(), so a parser reads a whole record and checks once.
class FieldReader {
public:
    explicit FieldReader(ByteView bytes) : bytes_(bytes) {}

    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    std::uint64_t U64() { return Take(8); }

    ByteView Bytes(std::size_t count) {
        if (!ok_ || Remaining() < count) {
            ok_ = false;
            return {};
        }
        const ByteView taken = bytes_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

    // Whether the next four bytes hold this signature; reads nothing.
    bool NextIs(std::uint32_t signature) const {
        FieldReader ahead = *this;
        return ahead.U32() == signature && ahead.Ok();
    }

    bool Ok() const { return ok_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

private:
    std::uint64_t Take(std::size_t width) {
        std::uint64_t value = 0;
        const ByteView field = Bytes(width);
        for (std::size_t i = field.size(); i-- > 0;) value = value << 8 | field[i];
        return value;
    }

    ByteView bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Directory entries are read this much at a time.
constexpr std::size_t kReadChunk = 64 * 1024;

// Room enough for the local header of a member whose extra fields are of the
// usual size, so that one read takes it all.
constexpr std::size_t kUsualLocalExtra = 64;

// The length bytes at offset, which the archive holds, into bytes.
std::optional<Fault> ReadInto(const ArchiveReader& archive, std::uint64_t offset, std::size_t length,
                              std::vector<std::uint8_t>& bytes) {
    bytes.resize(length);
    return archive.ReadAt(offset, bytes);
}

std::string AsString(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

Fault Damaged(std::string message) { return {UNZ_ERR_DAMAGED, std::move(message)}; }

Fault SpansDisks() { return Damaged("The archive spans several disks, which is not supported."); }

// The data of the extra field with this id; empty when there is none.
// Extra fields are advisory but for ZIP64, so a malformed tail is ignored.
ByteView FindExtraField(ByteView extra, std::uint16_t id) {
    FieldReader reader(extra);
    while (reader.Remaining() >= 4) {
        const std::uint16_t fieldId = reader.U16();
        const ByteView data = reader.Bytes(reader.U16());
        if (!reader.Ok()) break;
        if (fieldId == id) return data;
    }
    return {};
}

// The ZIP64 extra field holds, in the order given, 8-byte values for just
// those fields that carry the 32-bit marker. False if one is missing.
bool WidenFromZip64(ByteView extra, std::span<std::uint64_t* const> fields) {
    FieldReader values(FindExtraField(extra, kZip64ExtraId));
    for (std::uint64_t* field : fields) {
        if (*field != kMarker32) continue;
        *field = values.U64();
        if (!values.Ok()) return false;
    }
    return true;
}

struct EndRecord {
    std::uint64_t entryCount = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
    std::uint64_t directoryLimit = 0;  // the directory must end by here
    bool zip64 = false;
};

// Offset of the end record. A comment may be up to 65535 bytes, so scan back
// that far for the signature. The record whose comment reaches exactly to the
// end wins, so that a comment quoting an end record is not taken for one;
// failing that, the last whose comment fits (an archive with junk after it).
std::optional<std::size_t> FindEndRecordOffset(ByteView archive) {
    if (archive.size() < kEndSize) return std::nullopt;
    const std::size_t last = archive.size() - kEndSize;
    const std::size_t first = last - std::min(last, kMaxCommentSize);
    std::optional<std::size_t> fitting;
    for (std::size_t at = last + 1; at-- > first;) {
        FieldReader record(archive.subspan(at));
        if (record.U32() != kEndSignature) continue;
        record.Bytes(16);
        const std::uint16_t commentLength = record.U16();
        if (commentLength == record.Remaining()) return at;
        if (commentLength < record.Remaining() && !fitting) fitting = at;
    }
    return fitting;
}

std::variant<EndRecord, Fault> ReadZip64EndRecord(const ArchiveReader& archive, ByteView locatorBytes,
                                                  std::uint64_t locatorOffset) {
    FieldReader locator(locatorBytes);
    locator.U32();
    const std::uint32_t endDisk = locator.U32();
    const std::uint64_t endOffset = locator.U64();
    const std::uint32_t diskCount = locator.U32();
    if (endDisk != 0 || diskCount > 1) return SpansDisks();

    if (endOffset > locatorOffset || kZip64EndSize > locatorOffset - endOffset) {
        return Damaged("The archive's ZIP64 end record lies outside the archive.");
    }
    std::vector<std::uint8_t> bytes;
    if (std::optional<Fault> fault = ReadInto(archive, endOffset, kZip64EndSize, bytes)) return std::move(*fault);
    FieldReader end(bytes);
    if (end.U32() != kZip64EndSignature) return Damaged("The archive's ZIP64 end record is missing.");
    end.Bytes(12);  // record size, versions
    const std::uint32_t disk = end.U32();
    const std::uint32_t directoryDisk = end.U32();
    const std::uint64_t entriesOnDisk = end.U64();
    EndRecord record;
    record.entryCount = end.U64();
    record.directorySize = end.U64();
    record.directoryOffset = end.U64();
    record.directoryLimit = endOffset;
    record.zip64 = true;
    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != record.entryCount) {
        return SpansDisks();
    }
    return record;
}

std::variant<EndRecord, Fault> ReadEndRecord(const ArchiveReader& archive) {
    // The end record and its comment lie in the archive's tail.
    const auto tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(archive.Size(), kEndSize + kMaxCommentSize));
    const std::uint64_t tailOffset = archive.Size() - tailSize;
    std::vector<std::uint8_t> tail;
    if (std::optional<Fault> fault = ReadInto(archive, tailOffset, tailSize, tail)) return std::move(*fault);
    const std::optional<std::size_t> atInTail = FindEndRecordOffset(tail);
    if (!atInTail) {
        std::vector<std::uint8_t> start;
        if (std::optional<Fault> fault = ReadInto(archive, 0, std::min<std::size_t>(tailSize, 4), start)) {
            return std::move(*fault);
        }
        if (FieldReader(start).NextIs(kLocalHeaderSignature)) {
            return Damaged("The archive is truncated: its end record is missing.");
        }
        return Fault{UNZ_ERR_NOT_ZIP, "The file is not a zip archive."};
    }
    const std::uint64_t at = tailOffset + *atInTail;
    FieldReader end(ByteView(tail).subspan(*atInTail));
    end.U32();
    const std::uint16_t disk = end.U16();
    const std::uint16_t directoryDisk = end.U16();
    const std::uint16_t entriesOnDisk = end.U16();
    EndRecord record;
    record.entryCount = end.U16();
    record.directorySize = end.U32();
    record.directoryOffset = end.U32();
    record.directoryLimit = at;

    const bool marked = disk == kMarker16 || directoryDisk == kMarker16 || entriesOnDisk == kMarker16 ||
                        record.entryCount == kMarker16 || record.directorySize == kMarker32 ||
                        record.directoryOffset == kMarker32;
    // An archive of exactly 65535 entries is marked without being ZIP64, so
    // only a locator makes it one.
    if (marked && at >= kZip64LocatorSize) {
        const std::uint64_t locatorOffset = at - kZip64LocatorSize;
        std::vector<std::uint8_t> locator;
        if (std::optional<Fault> fault = ReadInto(archive, locatorOffset, kZip64LocatorSize, locator)) {
            return std::move(*fault);
        }
        if (FieldReader(locator).NextIs(kZip64LocatorSignature)) {
            return ReadZip64EndRecord(archive, locator, locatorOffset);
        }
    }
    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != record.entryCount) {
        return SpansDisks();
    }
    return record;
}

Fault DirectoryEnds(const RangeReader& directory) {
    return directory.Failure() ? *directory.Failure() : Damaged("The central directory is truncated.");
}

std::variant<Member, Fault> ReadCentralEntry(RangeReader& entries, std::uint32_t index) {
    const std::optional<ByteView> fixed = entries.Take(kCentralHeaderSize);
    if (!fixed) return DirectoryEnds(entries);
    FieldReader directory(*fixed);
    Member member;
    member.index = index;
    directory.U32();
    member.versionMadeBy = directory.U16();
    directory.U16();  // version needed
    member.flags = directory.U16();
    member.method = directory.U16();
    directory.U32();  // time, date
    member.crc32 = directory.U32();
    member.compressedSize = directory.U32();
    member.uncompressedSize = directory.U32();
    const std::uint16_t nameLength = directory.U16();
    const std::uint16_t extraLength = directory.U16();
    const std::uint16_t commentLength = directory.U16();
    directory.U16();  // disk number start
    directory.U16();  // internal attributes
    member.externalAttributes = directory.U32();
    member.localHeaderOffset = directory.U32();
    const std::optional<ByteView> variable = entries.Take(std::size_t{nameLength} + extraLength + commentLength);
    if (!variable) return DirectoryEnds(entries);
    member.name = AsString(variable->first(nameLength));
    const ByteView extra = variable->subspan(nameLength, extraLength);

    const std::array zip64Fields{&member.uncompressedSize, &member.compressedSize, &member.localHeaderOffset};
    if (!WidenFromZip64(extra, zip64Fields)) {
        return Damaged("A central directory entry lacks the ZIP64 sizes it announces.");
    }
    return member;
}

// A member's location or why it is refused; readFault is set instead when
// the archive cannot be read. header is a buffer kept between members.
std::variant<MemberLocation, Fault> LocateMember(const ArchiveReader& archive, const Member& member,
                                                 std::vector<std::uint8_t>& header, std::optional<Fault>& readFault) {
    const std::uint64_t at = member.localHeaderOffset;
    if (!Holds(archive, at, kLocalHeaderSize)) return Damaged("its local header lies outside the archive");
    const auto likely = static_cast<std::size_t>(
        std::min<std::uint64_t>(archive.Size() - at, kLocalHeaderSize + member.name.size() + kUsualLocalExtra));
    if ((readFault = ReadInto(archive, at, likely, header))) return *readFault;
    FieldReader fixed(ByteView(header).first(kLocalHeaderSize));
    if (fixed.U32() != kLocalHeaderSignature) return Damaged("its local header is missing");
    fixed.U16();  // version needed
    const std::uint16_t flags = fixed.U16();
    const std::uint16_t method = fixed.U16();
    fixed.U32();  // time, date
    const std::uint32_t crc = fixed.U32();
    std::uint64_t compressedSize = fixed.U32();
    std::uint64_t uncompressedSize = fixed.U32();
    const std::uint16_t nameLength = fixed.U16();
    const std::uint16_t extraLength = fixed.U16();

    const std::size_t headerSize = kLocalHeaderSize + nameLength + extraLength;
    if (!Holds(archive, at, headerSize)) return Damaged("its local header runs past the end of the archive");
    if (header.size() < headerSize && (readFault = ReadInto(archive, at, headerSize, header))) return *readFault;
    const ByteView name = ByteView(header).subspan(kLocalHeaderSize, nameLength);
    const ByteView extra = ByteView(header).subspan(kLocalHeaderSize + nameLength, extraLength);
    if (AsString(name) != member.name) return Damaged("its local header gives another name");
    if (method != member.method) return Damaged("its local header gives another compression method");
    if ((flags ^ member.flags) & kFlagEncrypted) return Damaged("its local header disagrees on encryption");
    // With a data descriptor the local sizes and CRC are zeros or
    // placeholders; the central directory is authoritative.
    if ((flags & kFlagDataDescriptor) == 0) {
        const std::array zip64Fields{&uncompressedSize, &compressedSize};
        if (!WidenFromZip64(extra, zip64Fields)) return Damaged("its local header lacks the ZIP64 sizes it announces");
        if (crc != member.crc32 || compressedSize != member.compressedSize ||
            uncompressedSize != member.uncompressedSize) {
            return Damaged("its local header disagrees with the central directory on sizes or CRC");
        }
    }

    MemberLocation location;
    location.headerOffset = at;
    location.dataOffset = at + headerSize;
    location.dataSize = member.compressedSize;
    if (!Holds(archive, location.dataOffset, location.dataSize)) {
        return Fault{UNZ_ERR_BOMB, "its compressed size runs past the end of the archive"};
    }
    return location;
}

// Marks as bombs the located members whose [header, data end) range meets
// another's. Sorted by start, a range meets another exactly when it starts
// before the furthest end seen so far, or the next range starts before it ends.
void RefuseOverlaps(MemberLocations& locations) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        if (std::holds_alternative<MemberLocation>(locations[i])) order.push_back(i);
    }
    const auto location = [&](std::size_t i) -> const MemberLocation& { return std::get<MemberLocation>(locations[i]); };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return location(a).headerOffset < location(b).headerOffset; });

    std::vector<std::size_t> overlapping;
    std::uint64_t furthestEnd = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const MemberLocation& current = location(order[k]);
        const bool meetsEarlier = k > 0 && current.headerOffset < furthestEnd;
        const bool meetsNext = k + 1 < order.size() && location(order[k + 1]).headerOffset < current.End();
        if (meetsEarlier || meetsNext) overlapping.push_back(order[k]);
        furthestEnd = std::max(furthestEnd, current.End());
    }
    for (std::size_t i : overlapping) {
        locations[i] = Fault{UNZ_ERR_BOMB, "its data overlaps another member's, as in a zip bomb"};
    }
}

}  // namespace

bool Member::IsDirectory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

bool Member::IsSymlink() const {
    return (versionMadeBy >> 8) == kHostUnix && ((externalAttributes >> 16) & kUnixFileTypeMask) == kUnixSymlink;
}

std::variant<CentralDirectory, Fault> ReadCentralDirectory(const ArchiveReader& archive) {
    std::variant<EndRecord, Fault> endOrFault = ReadEndRecord(archive);
    if (Fault* fault = std::get_if<Fault>(&endOrFault)) return std::move(*fault);
    const EndRecord& end = std::get<EndRecord>(endOrFault);

    if (end.directoryOffset > end.directoryLimit || end.directorySize > end.directoryLimit - end.directoryOffset) {
        return Damaged("The archive's central directory lies outside the archive.");
    }
    ReadBuffer buffer(kReadChunk);
    RangeReader directory(archive, end.directoryOffset, end.directoryOffset + end.directorySize, buffer);
    CentralDirectory result;
    result.offset = end.directoryOffset;
    result.members.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(end.entryCount, end.directorySize / kCentralHeaderSize)));
    // Read entries while their signature stands: old writers stored the count
    // of an archive beyond 65535 entries modulo 65536.
    const auto signatureFollows = [&] {
        const std::optional<ByteView> next = directory.Peek(4);
        return next && FieldReader(*next).NextIs(kCentralHeaderSignature);
    };
    while (signatureFollows()) {
        if (result.members.size() == UNZ_NO_MEMBER) return Damaged("The central directory holds too many entries.");
        std::variant<Member, Fault> entry =
            ReadCentralEntry(directory, static_cast<std::uint32_t>(result.members.size()));
        if (Fault* fault = std::get_if<Fault>(&entry)) return std::move(*fault);
        result.members.push_back(std::move(std::get<Member>(entry)));
    }
    if (directory.Failure()) return *directory.Failure();
    const std::uint64_t count = result.members.size();
    if (end.zip64 ? count != end.entryCount : (count & 0xFFFF) != end.entryCount) {
        return Damaged("The central directory holds " + std::to_string(count) + " entries where its end record counts " +
                       std::to_string(end.entryCount) + ".");
    }
    return result;
}

std::variant<MemberLocations, Fault> LocateMembers(const ArchiveReader& archive, const CentralDirectory& directory) {
    MemberLocations locations;
    locations.reserve(directory.members.size());
    std::vector<std::uint8_t> header;
    for (const Member& member : directory.members) {
        std::optional<Fault> readFault;
        std::variant<MemberLocation, Fault> location = LocateMember(archive, member, header, readFault);
        if (readFault) return std::move(*readFault);
        const MemberLocation* found = std::get_if<MemberLocation>(&location);
        if (found && found->End() > directory.offset) {
            location = Fault{UNZ_ERR_BOMB, "its data runs into the central directory"};
        }
        locations.push_back(std::move(location));
    }
    RefuseOverlaps(locations);
    return locations;
}

}  // namespace unzdll
