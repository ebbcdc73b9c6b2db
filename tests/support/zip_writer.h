// The one zip writer of the tests: plain archives as the program's tests
// need them, and any archive, hostile ones included, as UNZDLL.DLL's need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

namespace testing_support {

inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;
inline constexpr uint16_t kZipFlagDataDescriptor = 0x0008;

// Offsets of local header fields.
inline constexpr size_t kLocalFlags = 6;
inline constexpr size_t kLocalMethod = 8;
inline constexpr size_t kLocalCrc = 14;
inline constexpr size_t kLocalName = 30;

struct ZipMember {
    std::string name;
    std::string data;
    uint16_t method = kZipDeflated;
    // With kZipFlagDataDescriptor, as Java writes: zeros in the local
    // header, CRC and sizes in a descriptor after the data.
    uint16_t flags = 0;
    bool descriptorSignature = true;
    // Sizes and offset in ZIP64 extra fields, markers in the headers.
    bool zip64 = false;
    std::string localExtra = {};
    std::string centralExtra = {};
    uint16_t versionMadeBy = 20;  // MS-DOS host
    uint32_t externalAttributes = 0;
    std::optional<std::string> storedData = std::nullopt;  // stored bytes other than the encoding of data
    std::optional<uint32_t> declaredCrc = std::nullopt;
    std::optional<uint64_t> declaredSize = std::nullopt;  // uncompressed size in both headers
};

std::string RawDeflate(std::string_view data);
uint32_t Crc32(std::string_view data);

class ZipBuilder {
public:
    // startOffset: where the first member will stand in the file, after
    // bytes that the caller writes before the builder's.
    explicit ZipBuilder(uint64_t startOffset = 0) : m_startOffset(startOffset) {}

    // Appends the member's local header, data and descriptor, and its
    // central entry; returns the local header's offset.
    uint64_t Add(const ZipMember& member);

    // A central entry for a local header already written, or one inside
    // another member's data.
    void AddCentralEntry(const ZipMember& member, uint64_t localOffset);

    const std::string& LocalBytes() const { return m_bytes; }

    std::string Finish(std::string_view comment = {}, bool zip64EndRecords = false) const;

private:
    // What a central entry takes of its member: the fields, not the data.
    struct CentralEntry {
        ZipMember member;  // data and storedData left out
        uint32_t crc;
        uint64_t storedSize;
        uint64_t uncompressedSize;
        uint64_t localOffset;
    };
    void AddCentralEntry(const ZipMember& member, uint32_t crc, uint64_t storedSize, uint64_t uncompressedSize,
                         uint64_t localOffset);

    uint64_t m_startOffset;
    std::string m_bytes;
    std::vector<CentralEntry> m_central;
};

// An archive of these members, as Finish writes it.
std::string Zip(const std::vector<ZipMember>& members, std::string_view comment = {});

// A plain archive of the members, every one stored or every one deflated.
std::string MakeZip(std::vector<ZipMember> members, bool deflate = true);

}  // namespace testing_support
