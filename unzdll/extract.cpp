#include "unzdll/extract.h"

#include "unzdll/file_pattern.h"
#include "unzdll/file_system.h"
#include "unzdll/member_data.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

#if defined(_WIN32)
constexpr bool kWindowsNameRules = true;
#else
constexpr bool kWindowsNameRules = false;
#endif

std::optional<Fault> ExtractMember(ByteView archive, const Member& member,
                                   const std::variant<MemberLocation, Fault>& location, TargetFolder& folder,
                                   MemberDecoder& decoder) {
    if (std::optional<std::string> refusal = CheckMemberName(member.name, kWindowsNameRules)) {
        return Fault{UNZ_ERR_NAME, std::move(*refusal)};
    }
    if (member.IsSymlink()) return Fault{UNZ_ERR_LINK, "it is stored as a symbolic link, which is not made"};
    if (std::optional<Fault> unsupported = CheckSupported(member)) return unsupported;
    if (const Fault* fault = std::get_if<Fault>(&location)) return *fault;

    const std::vector<std::string_view> path = SplitMemberPath(member.name);
    if (member.IsDirectory()) return folder.MakeFolders(path);

    std::variant<std::unique_ptr<OutputFile>, Fault> fileOrFault = folder.StartFile(path);
    if (Fault* fault = std::get_if<Fault>(&fileOrFault)) return std::move(*fault);
    OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(fileOrFault);

    const MemberLocation& range = std::get<MemberLocation>(location);
    const ByteView stored = archive.subspan(static_cast<std::size_t>(range.dataOffset),
                                            static_cast<std::size_t>(range.dataSize));
    if (std::optional<Fault> fault = decoder.Decode(stored, member, [&](ByteView chunk) { return file.Write(chunk); })) {
        return fault;
    }
    return file.Commit();
}

}  // namespace

void ExtractArchive(ByteView archive, std::span<const std::string_view> filePatterns, const FaultReporter& report) {
    Progress progress;
    std::variant<CentralDirectory, Fault> directoryOrFault = ReadCentralDirectory(archive);
    if (const Fault* fault = std::get_if<Fault>(&directoryOrFault)) {
        report(*fault, UNZ_NO_MEMBER, progress);
        return;
    }
    const CentralDirectory& directory = std::get<CentralDirectory>(directoryOrFault);
    progress.membersTotal = static_cast<std::uint32_t>(directory.members.size());

    std::variant<std::unique_ptr<TargetFolder>, Fault> folderOrFault = TargetFolder::OpenCurrent();
    if (const Fault* fault = std::get_if<Fault>(&folderOrFault)) {
        report(*fault, UNZ_NO_MEMBER, progress);
        return;
    }
    TargetFolder& folder = *std::get<std::unique_ptr<TargetFolder>>(folderOrFault);

    const std::vector<std::variant<MemberLocation, Fault>> locations = LocateMembers(archive, directory);
    MemberDecoder decoder;
    for (const Member& member : directory.members) {
        if (!MatchesAnyFilePattern(filePatterns, member.name)) continue;
        const std::optional<Fault> fault = ExtractMember(archive, member, locations[member.index], folder, decoder);
        if (!fault) {
            ++progress.membersDone;
            continue;
        }
        report(Fault{fault->code, "Cannot extract " + QuotedName(member.name) + ": " + fault->message + "."},
               member.index, progress);
    }
}

}  // namespace unzdll
