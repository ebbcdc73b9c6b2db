/*
 * Lists what is wrong with an application's folder, as text lines for the check command.
 * CheckFolderFindings picks the COD and descriptor files, sorts them and hands them to CheckFolder
 * with functions that read each file on demand. AddLoneArchiveFindings then runs the same check on
 * the members of a sibling archive when that is the folder's one COD file. RunCheckCommand prints
 * the lines and turns them into the exit status.
 */
#include "jadgen/check_command.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cod/folder_check.h"
#include "cod/folder_scan.h"
#include "cod/listing_order.h"
#include "jad/lone_cod.h"
#include "jadgen/arguments.h"
#include "jadgen/console.h"
#include "jadgen/texts.h"
#include "jadgen/usage.h"

namespace {

// A descriptor or module larger than this is no file of an application.
constexpr size_t kReadLimit = size_t{64} << 20;

// A lone sibling archive is checked for what it holds: its members are
// extracted into a temporary folder, named ARCHIVE/MEMBER in the findings.
void AddLoneArchiveFindings(platform::Services& services, const CString& folderPath, platform::FolderHandle folder,
                            const std::vector<std::pair<std::string, FolderEntryKind>>& names,
                            std::vector<std::string>& lines) {
    // Descriptors do not count, so an archive beside its .jad file is still alone; a second COD
    // file ends the search with nothing added.
    const std::pair<std::string, FolderEntryKind>* lone = nullptr;
    for (const auto& entry : names) {
        if (entry.second != FolderEntryKind::Cod) continue;
        if (lone) return;
        lone = &entry;
    }
    uint64_t size = 0;
    // The order matters: FileSize fills in the size that IsSiblingArchive takes.
    if (!lone || !services.FileSize(folder, CString(lone->first), size) ||
        !IsSiblingArchive(services, folder, CString(lone->first), size)) {
        return;
    }
    const std::string prefix = lone->first + "/";
    std::vector<ArchiveMember> members;
    auto show = [&](const CString& report) { lines.push_back(lone->first + ": " + report.bytes()); };
    if (!ReadArchiveMembers(services, folderPath, CString(lone->first), show, members)) {
        // Members may have been read before the failure; only when there are none is the archive
        // itself called unreadable. Neither case goes on to the check.
        if (members.empty()) lines.push_back(lone->first + ": " + jadgen_texts::kArchiveUnreadable.Get());
        return;
    }
    std::vector<FolderEntry> entries;
    for (const ArchiveMember& member : members) {
        // The function keeps a pointer, not a copy of the bytes, so members must stay unchanged
        // until CheckFolder is done.
        const std::string* bytes = &member.bytes;
        entries.push_back({member.name, FolderEntryKind::Cod, [bytes] { return std::optional<std::string>(*bytes); }});
    }
    // A member App-1.cod of App.cod is reported as "App.cod/App-1.cod: ...".
    for (const Finding& finding : CheckFolder(entries))
        lines.push_back(prefix + finding.file.bytes() + ": " + finding.text.bytes());
}

}  // namespace

bool CheckFolderFindings(platform::Services& services, const CString& folder, std::vector<std::string>& lines) {
    // Has to live to the end of the function: the read functions below and the archive check use
    // its handle.
    platform::OpenedFolder opened(services, services.OpenFolder(folder));
    std::vector<platform::FolderEntry> all;
    if (!opened.IsOpen() || !services.ListFolder(opened.get(), all)) return false;
    std::vector<std::pair<std::string, FolderEntryKind>> names;
    for (const platform::FolderEntry& entry : all) {
        std::string_view name(entry.name.bytes());
        // A name with a line break would split its finding over two lines.
        if (entry.isDirectory || name.find_first_of("\r\n") != std::string_view::npos) continue;
        if (IsCodFileName(name)) names.emplace_back(name, FolderEntryKind::Cod);
        if (IsJadFileName(name)) names.emplace_back(name, FolderEntryKind::Descriptor);
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NtfsNameLess(a.first, b.first); });

    std::vector<FolderEntry> entries;
    platform::FolderHandle handle = opened.get();
    for (const auto& [name, kind] : names) {
        // The name is captured by value, so the function does not depend on the loop's variables.
        entries.push_back({CString(name), kind, [&services, handle, name]() -> std::optional<std::string> {
                               std::string bytes;
                               bool read = services.ReadFileChunks(handle, CString(name), [&](std::string_view chunk) {
                                   bytes += chunk;
                                   // Answers false once more than kReadLimit bytes are held; a
                                   // file of exactly 64 MiB is still within it.
                                   return bytes.size() <= kReadLimit;
                               });
                               if (!read) return std::nullopt;
                               return bytes;
                           }});
    }
    // Cleared only here, so a folder that cannot be read leaves the caller's lines as they were.
    lines.clear();
    for (const Finding& finding : CheckFolder(entries)) lines.push_back(finding.file.bytes() + ": " + finding.text.bytes());
    AddLoneArchiveFindings(services, folder, opened.get(), names, lines);
    return true;
}

int RunCheckCommand(const std::vector<std::string>& words, platform::Services& services) {
    using namespace jadgen_texts;
    static const std::vector<OptionRule> kOptions = {JADGEN_COMMON_OPTIONS};
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(words, kOptions, parsed, error)) return UsageError(error, kCheckUsage);
    // Help and version come before the operand check, so they need no folder.
    if (parsed.Has("--help")) return PrintCommandHelp(kCheckUsage);
    if (parsed.Has("--version")) return PrintVersion();
    if (parsed.operands.size() != 1 || parsed.operands[0].empty()) return UsageError(kCheckTakesOneFolder.Get(), kCheckUsage);
    CString folder = services.AbsolutePath(CString(parsed.operands[0]));
    std::vector<std::string> lines;
    if (!CheckFolderFindings(services, folder, lines)) {
        PrintLine(stderr, "jadgen: " + CString(FormatText(kCannotReadFolder, {folder.bytes()})));
        return 1;
    }
    for (const std::string& line : lines) PrintLine(stdout, CString(line));
    // Findings give the same status as an unreadable folder; only the stream written to tells them
    // apart.
    return lines.empty() ? 0 : 1;
}
