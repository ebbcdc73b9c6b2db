// Extracting an archive's members into the current directory. The whole
// archive is checked first and refused as a whole, in one report, when any
// chosen member would be refused or the members would not fit; the members
// are then written in order, and the first that fails ends the extraction.
#pragma once

#include <cstddef>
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

// How many threads, besides the calling one, write the files of an
// extraction: none for a small one.
std::size_t WritingThreads(std::size_t files, std::uint64_t contentSize);

// Extracts the members that match any of fileSpecs (all of them when there
// are none) into the current directory. Reports at most one fault; each
// file written is reported too, with the code UNZ_OK and its name in the
// archive as the message.
void ExtractArchive(const ArchiveReader& archive, std::span<const std::string_view> fileSpecs,
                    const FaultReporter& report);

}  // namespace unzdll
