// Extracting an archive's members into the current directory, one member's
// fault at a time reported and the others carried on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "unzdll/zip_reader.h"

namespace unzdll {

struct Progress {
    std::uint32_t membersDone = 0;
    std::uint32_t membersTotal = 0;
};

// memberIndex is UNZ_NO_MEMBER for a fault of the whole archive.
using FaultReporter = std::function<void(const Fault& fault, std::uint32_t memberIndex, const Progress& progress)>;

// Extracts the members that match any of fileSpecs (all of them when there
// are none) into the current directory.
void ExtractArchive(ByteView archive, std::span<const std::string_view> fileSpecs, const FaultReporter& report);

}  // namespace unzdll
