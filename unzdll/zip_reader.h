// Reading a zip archive: the end record, the central directory, and where
// each member's data lies once its local header agrees with the directory.
// The bytes come through an ArchiveReader, so the tests and the fuzz target
// feed it plain bytes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "unzdll/archive_reader.h"

namespace unzdll {

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;

// One central-directory entry, its sizes and offset already taken from the
// ZIP64 extra field where the 32-bit fields carry the marker.
struct Member {
    std::uint32_t index = 0;
    std::string name;  // the stored bytes, embedded NULs and all
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t externalAttributes = 0;

    bool IsEncrypted() const { return (flags & kFlagEncrypted) != 0; }
    bool IsDirectory() const;
    bool IsSymlink() const;
};

struct CentralDirectory {
    std::vector<Member> members;
    std::uint64_t offset = 0;  // member data must end before this
};

// A damaged, missing or unreadable directory ends the whole request.
std::variant<CentralDirectory, Fault> ReadCentralDirectory(const ArchiveReader& archive);

// Where a member lies: its local header starts at headerOffset, its stored
// (compressed) bytes are [dataOffset, dataOffset + dataSize).
struct MemberLocation {
    std::uint64_t headerOffset = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataSize = 0;

    std::uint64_t End() const { return dataOffset + dataSize; }
};

using MemberLocations = std::vector<std::variant<MemberLocation, Fault>>;

// For each member of the directory, in order: its location, or why it is
// refused. Checks each local header against its central entry, and refuses
// as zip bombs the members whose data runs past the archive or into the
// directory, and every member whose range overlaps another's. A fault of its
// own when the archive cannot be read.
std::variant<MemberLocations, Fault> LocateMembers(const ArchiveReader& archive, const CentralDirectory& directory);

}  // namespace unzdll
