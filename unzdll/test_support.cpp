/*
 * Gives the tests repeatable content, a folder to extract into, and a way to read an archive
 * without writing files. ReadAll takes the reader's stages in order, from central directory to
 * member locations to decoding, and turns faults into outcomes that tests can compare.
 * ScratchFolder changes the current directory of the whole process, so its users cannot run side
 * by side in one process.
 */
#include "unzdll/test_support.h"

#include <zlib.h>

#include "unzdll/member_data.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace unzdll_test {

// Hands on the string's own bytes, so the string must stay alive and unchanged while the view is
// used.
unzdll::ByteView View(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string Prose(std::uint32_t seed, std::size_t size) {
    static const char* const kWords[] = {"cod ", "module ", "jad ", "sibling ", "Blackberry ", "size ", "0x1F ", "\n"};
    std::string text;
    while (text.size() < size) {
        // Unsigned arithmetic wraps, so a seed gives the same text on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The top three bits give 0 to 7, one for each of the eight words; a change to the list
        // must change the shift.
        text += kWords[seed >> 29];
        text += static_cast<char>('a' + (seed >> 8) % 26);
    }
    text.resize(size);
    return text;
}

std::set<std::string> ListTree(const std::filesystem::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).generic_string();
        // is_directory follows links, so the second test is what lists a link to a folder without
        // the '/'.
        entries.insert(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
    }
    return entries;
}

// Members are initialised in the order they are declared, so folder_ exists before root_ asks for
// its path.
ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()), root_(folder_.path()) {
    std::filesystem::create_directory(Out());
    // When two of these overlap, the later one must go first, or the wrong directory is restored.
    std::filesystem::current_path(Out());
}

// The folder itself goes with its TempDir, once the current directory has
// left it.
ScratchFolder::~ScratchFolder() { std::filesystem::current_path(previous_); }

// GoogleTest calls this to show an outcome in a failed comparison; the content appears only as its
// size.
void PrintTo(const MemberOutcome& outcome, std::ostream* out) {
    *out << "{\"" << outcome.name << "\", code " << outcome.code << ", " << outcome.content.size() << " bytes}";
}

std::vector<MemberOutcome> ReadAll(const std::string& bytes) {
    const unzdll::MemoryArchive archive(View(bytes));
    const auto directory = unzdll::ReadCentralDirectory(archive);
    if (const auto* fault = std::get_if<unzdll::Fault>(&directory)) return {{"", fault->code, ""}};
    const auto& members = std::get<unzdll::CentralDirectory>(directory).members;
    const auto locationsOrFault = unzdll::LocateMembers(archive, std::get<unzdll::CentralDirectory>(directory));
    // A fault here concerns the archive as a whole; a fault of one member sits in its own slot and
    // leaves the others readable.
    if (const auto* fault = std::get_if<unzdll::Fault>(&locationsOrFault)) return {{"", fault->code, ""}};
    const auto& locations = std::get<unzdll::MemberLocations>(locationsOrFault);
    unzdll::MemberDecoder decoder;
    unzdll::ReadBuffer buffer(4096);
    std::vector<MemberOutcome> outcomes;
    for (const unzdll::Member& member : members) {
        MemberOutcome outcome{member.name, UNZ_OK, ""};
        if (const auto* fault = std::get_if<unzdll::Fault>(&locations[member.index])) {
            outcome.code = fault->code;
        } else {
            const auto& location = std::get<unzdll::MemberLocation>(locations[member.index]);
            unzdll::RangeReader stored(archive, location.dataOffset, location.End(), buffer);
            const auto decodeFault = decoder.Decode(stored, member, [&](unzdll::ByteView chunk) {
                outcome.content.append(chunk.begin(), chunk.end());
                return std::optional<unzdll::Fault>();
            });
            // Drops the content gathered before the fault, so a failed member compares equal to
            // its name, code and "".
            if (decodeFault) outcome = {member.name, decodeFault->code, ""};
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace unzdll_test
