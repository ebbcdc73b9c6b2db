// Any bytes as an archive: the directory, each member's location, and every
// member decoded into memory, with the invariants extraction relies on
// checked. Nothing touches the file system.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "unzdll/file_pattern.h"
#include "unzdll/member_data.h"
#include "unzdll/member_name.h"
#include "unzdll/zip_reader.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const unzdll::MemoryArchive archive(unzdll::ByteView(data, size));
    const auto directoryOrFault = unzdll::ReadCentralDirectory(archive);
    const auto* directory = std::get_if<unzdll::CentralDirectory>(&directoryOrFault);
    if (directory == nullptr) return 0;

    const auto locationsOrFault = unzdll::LocateMembers(archive, *directory);
    // Bytes in memory never fail to read.
    Require(std::holds_alternative<unzdll::MemberLocations>(locationsOrFault));
    const auto& locations = std::get<unzdll::MemberLocations>(locationsOrFault);
    Require(locations.size() == directory->members.size());
    std::vector<unzdll::MemberLocation> located;
    unzdll::MemberDecoder decoder;
    unzdll::ReadBuffer buffer(4096);
    for (const unzdll::Member& member : directory->members) {
        const bool nameAllowed = !unzdll::CheckMemberName(member.name, false).has_value();
        Require(!nameAllowed || !unzdll::SplitMemberPath(member.name).empty());
        unzdll::CheckMemberName(member.name, true);
        unzdll::MatchesFilePattern("*.c?d", member.name);

        const auto* location = std::get_if<unzdll::MemberLocation>(&locations[member.index]);
        if (location == nullptr) continue;
        Require(location->End() <= directory->offset && directory->offset <= size);
        located.push_back(*location);
        std::uint64_t received = 0;
        unzdll::RangeReader stored(archive, location->dataOffset, location->End(), buffer);
        decoder.Decode(stored, member, [&](unzdll::ByteView chunk) {
            received += chunk.size();
            return std::optional<unzdll::Fault>();
        });
        Require(received <= member.uncompressedSize);
        Require(!stored.Failure().has_value());
    }

    // The members left after the bomb checks never share a byte.
    std::sort(located.begin(), located.end(),
              [](const auto& a, const auto& b) { return a.headerOffset < b.headerOffset; });
    for (std::size_t i = 1; i < located.size(); ++i) Require(located[i - 1].End() <= located[i].headerOffset);
    return 0;
}
