#include "jad/lone_cod.h"

#include <set>
#include <string>
#include <string_view>

#include "cod/folder_scan.h"
#include "jad/messages.h"
#include "jad/size_probe.h"

namespace {

constexpr std::string_view kZipSignature{"PK\x03\x04", 4};

// The relisting keeps only what this archive held at the subfolder's top:
// .cod files left there by earlier runs are no part of this application.
CString KeepWritten(const CString& relisting, const std::vector<std::string>& writtenMembers) {
    std::set<std::string_view> written(writtenMembers.begin(), writtenMembers.end());
    CString kept;
    for (const CString& name : CodListEntries(relisting)) {
        if (written.contains(name.bytes())) kept += name + "\r\n";
    }
    return kept;
}

LoneCodResult EndAfterLibrary(const char* message, GenerateSink& sink) {
    sink.EndWaitCursor();
    sink.ShowMessage(message, MessageKind::Failure);
    return LoneCodResult::ExtractionFailed;
}

}  // namespace

bool IsSiblingArchive(platform::Services& services, platform::FolderHandle folder, const CString& name,
                      uint64_t size) {
    if (size <= COD_ARCHIVE_THRESHOLD) return false;
    // A readable file that does not begin as a zip is a single large module.
    std::string start;
    return !services.ReadFileStart(folder, name, kZipSignature.size(), start) || start == kZipSignature;
}

bool ReadArchiveMembers(platform::Services& services, const CString& folderPath, const CString& name,
                        const std::function<void(const CString&)>& show, std::vector<ArchiveMember>& members) {
    members.clear();
    CZipDllWrapper unzip(services);
    if (!unzip.LoadUnzipDll()) return false;
    CString temporaryPath;
    ExtractionResult extraction;
    CodListing listing;
    bool listed = false;
    {
        platform::OpenedFolder temporary(services, services.MakeTemporaryFolder(temporaryPath));
        if (!temporary.IsOpen()) return false;
        unzip.ExtractAll(platform::JoinPath(folderPath, name), temporary.get(), show, extraction);
        listed = extraction.errorsReported == 0 && ListCodFiles(services, temporary.get(), listing);
        if (listed) {
            for (CString& entry : CodListEntries(KeepWritten(listing.text, extraction.writtenMembers))) {
                ArchiveMember member{std::move(entry), {}};
                listed = services.ReadFileChunks(temporary.get(), member.name, [&](std::string_view chunk) {
                    member.bytes += chunk;
                    return true;
                }) && listed;
                members.push_back(std::move(member));
            }
        }
    }
    services.RemoveTemporaryFolder(temporaryPath);
    return listed;
}

LoneCodResult ExpandLoneCod(int32_t codCount, const CString& name, WorkingFolder& folder,
                            platform::FolderHandle& subfolder, CZipDllWrapper& unzip, platform::Services& services,
                            GenerateSink& sink, const CString* keptDescriptor) {
    if (codCount != 1) return LoneCodResult::NotApplicable;

    int cr = folder.codList.Find('\r');
    CString firstEntry = cr < 0 ? folder.codList : folder.codList.Left(cr);
    // A lone file whose size cannot be read is never handed to the library:
    // a FIFO would keep it waiting for ever.
    std::optional<uint32_t> size = GetCodFileSize(services, folder.handle, firstEntry, sink);
    if (!size) return LoneCodResult::SizeProbeFailed;
    if (!IsSiblingArchive(services, folder.handle, firstEntry, *size)) return LoneCodResult::NotApplicable;

    if (keptDescriptor) {
        // Its extracted modules stay as they are too.
        subfolder = services.OpenSubfolder(folder.handle, name);
        uint64_t keptSize = 0;
        if (subfolder != platform::kNoFolder && services.FileSize(subfolder, *keptDescriptor, keptSize)) {
            folder.path = platform::JoinPath(folder.path, name);
            return LoneCodResult::DescriptorKept;
        }
    }

    if (!unzip.LoadUnzipDll()) {
        sink.EndWaitCursor();
        sink.ShowMessage(messages::kNotInitialized.Get(), MessageKind::Failure);
        return LoneCodResult::LibraryNotLoaded;
    }

    CString archivePath = platform::JoinPath(folder.path, firstEntry);
    folder.path = platform::JoinPath(folder.path, name);
    // Opened once, refusing a link in its place: the extraction and the
    // descriptor go into this folder, whatever its path names later.
    if (subfolder == platform::kNoFolder) {
        services.MakeSubfolder(folder.handle, name);
        subfolder = services.OpenSubfolder(folder.handle, name);
    }
    if (subfolder == platform::kNoFolder) return LoneCodResult::SubfolderUnusable;

    ExtractionResult extraction;
    auto show = [&sink](const CString& text) { sink.ShowMessage(text, MessageKind::Failure); };
    if (!unzip.ExtractAll(archivePath, subfolder, show, extraction)) {
        return EndAfterLibrary(messages::kFilesNotAdded, sink);
    }
    if (!unzip.UnloadUnzipDll()) return EndAfterLibrary(messages::kCannotFinalize, sink);
    // A refused or damaged member leaves the application incomplete.
    if (extraction.errorsReported > 0) return LoneCodResult::ExtractionFailed;

    CodListing listing;
    if (!ListCodFiles(services, subfolder, listing)) return LoneCodResult::NothingExtracted;
    folder.codList = KeepWritten(listing.text, extraction.writtenMembers);
    if (folder.codList.IsEmpty()) return LoneCodResult::NothingExtracted;
    return LoneCodResult::Expanded;
}
