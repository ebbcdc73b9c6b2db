// Test helpers: a zip writer that can write any archive, hostile ones
// included, and a scratch folder to extract into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "unzdll/zip_reader.h"

namespace unzdll_test {

unzdll::ByteView View(const std::string& bytes);

std::string RawDeflate(std::string_view content);

std::uint32_t Crc32(std::string_view content);

// Overwrites a little-endian field of an archive in place.
void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value);
void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value);

// Offsets of local header fields.
constexpr std::size_t kLocalFlags = 6;
constexpr std::size_t kLocalMethod = 8;
constexpr std::size_t kLocalCrc = 14;
constexpr std::size_t kLocalName = 30;

struct TestMember {
    std::string name;
    std::string content;
    std::uint16_t method = unzdll::kMethodDeflated;
    // With kFlagDataDescriptor, as Java writes: zeros in the local header,
    // CRC and sizes in a descriptor after the data.
    std::uint16_t flags = 0;
    bool descriptorSignature = true;
    // Sizes and offset in ZIP64 extra fields, markers in the headers.
    bool zip64 = false;
    std::string localExtra;
    std::string centralExtra;
    std::uint16_t versionMadeBy = 20;  // MS-DOS host
    std::uint32_t externalAttributes = 0;
    std::optional<std::string> storedData;  // stored bytes other than the encoding of content
    std::optional<std::uint32_t> declaredCrc;
    std::optional<std::uint64_t> declaredSize;  // uncompressed size in both headers
};

class ZipBuilder {
public:
    // Appends the member's local header, data and descriptor, and its
    // central entry; returns the local header's offset.
    std::uint64_t Add(const TestMember& member);

    // A central entry for a local header already written, or one inside
    // another member's data.
    void AddCentralEntry(const TestMember& member, std::uint64_t localOffset);

    const std::string& LocalBytes() const { return bytes_; }

    std::string Finish(std::string_view comment = {}, bool zip64EndRecords = false) const;

private:
    std::string bytes_;
    std::vector<std::pair<TestMember, std::uint64_t>> central_;
};

// An archive of these members, as Finish writes it.
std::string Zip(const std::vector<TestMember>& members, std::string_view comment = {});

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

// Every file and folder below folder, relative, '/' separated, folders
// ending in '/'.
std::set<std::string> ListTree(const std::filesystem::path& folder);

// A fresh folder holding "out", the current directory while it lives.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Out() const { return root_ / "out"; }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

// What reading one member in memory gave: its content, or its fault's code.
struct MemberOutcome {
    std::string name;
    UnzipErrorCode code;
    std::string content;

    bool operator==(const MemberOutcome&) const = default;
};

void PrintTo(const MemberOutcome& outcome, std::ostream* out);

// Every member of the archive read in memory, or the directory's fault alone
// (named "").
std::vector<MemberOutcome> ReadAll(const std::string& archive);

}  // namespace unzdll_test
