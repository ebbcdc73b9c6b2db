/*
 * Makes the descriptor for one folder's .cod files, from the filled-in form to the finished file.
 * Generate checks the form, opens the folder, lets the lone-COD stage expand an archive, and goes
 * on in the folder that then holds the modules. There it creates a temporary file, probes and
 * perhaps hashes each listed file, may take values from the modules, composes the text and renames
 * the file into place. The sink receives the messages, and each way out sets the result in the
 * outcome.
 */
#include "jad/generate.h"

#include <optional>

#include "cod/cod_module.h"
#include "cod/folder_scan.h"
#include "cod/module_values.h"
#include "cod/name_rules.h"
#include "jad/collection.h"
#include "jad/descriptor.h"
#include "jad/lone_cod.h"
#include "jad/messages.h"
#include "jad/size_probe.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

// Line ends count as controls too: an LF inside a description would start a new attribute line in
// the descriptor. The cast lets UTF-8 bytes from 0x80 up pass where char is signed.
bool HasControlCharacters(const CString& text) {
    for (char ch : text.bytes()) {
        if (static_cast<unsigned char>(ch) < 0x20) return true;
    }
    return false;
}

// Generate sorts out NotApplicable and Expanded before it calls this, so those two cases do not
// arise there.
GenerateResult FromLoneCod(LoneCodResult result) {
    switch (result) {
    case LoneCodResult::SizeProbeFailed: return GenerateResult::SizeProbeFailed;
    case LoneCodResult::LibraryNotLoaded: return GenerateResult::LibraryNotLoaded;
    case LoneCodResult::SubfolderUnusable: return GenerateResult::SubfolderUnusable;
    case LoneCodResult::ExtractionFailed: return GenerateResult::ExtractionFailed;
    case LoneCodResult::NothingExtracted: return GenerateResult::NothingExtracted;
    case LoneCodResult::DescriptorKept: return GenerateResult::DescriptorKept;
    case LoneCodResult::NotApplicable:
    case LoneCodResult::Expanded: break;
    }
    return GenerateResult::Written;
}

// The SHA-1 of the whole file, which must hold `size` bytes, as probed.
std::optional<platform::Sha1Digest> HashFile(platform::Services& services, platform::FolderHandle folder,
                                             const CString& name, uint32_t size) {
    platform::Sha1Hash hash;
    uint64_t length = 0;
    bool read = services.ReadFileChunks(folder, name, [&](std::string_view chunk) {
        hash.Add(chunk);
        length += chunk.size();
        // False as soon as more bytes have come than the probed size; such a file is refused below
        // in any case.
        return length <= size;
    });
    std::optional<platform::Sha1Digest> digest = hash.Finish();
    // A file that grew or shrank since the probe gives no digest, so a hash is not paired with a
    // size that its bytes do not have.
    return read && length == size ? digest : std::nullopt;
}

// Probes every entry, and hashes it when asked; one message per file that fails.
bool ProbeAll(const std::vector<CString>& entries, bool withSha1, platform::Services& services,
              platform::FolderHandle folder, GenerateSink& sink, std::vector<DescriptorModule>& modules) {
    bool allRead = true;
    for (const CString& entry : entries) {
        std::optional<uint32_t> size = GetCodFileSize(services, folder, entry, sink);
        std::optional<platform::Sha1Digest> sha1;
        if (size && withSha1) {
            sha1 = HashFile(services, folder, entry, *size);
            // Only for a file whose size was read; a failed probe has had the sink for its own
            // message.
            if (!sha1) sink.ShowMessage(messages::kReadFailed.Get(), MessageKind::Failure);
        }
        if (!size || (withSha1 && !sha1)) {
            // Goes on after a failure, so that one run tells of each bad file. The caller then
            // drops the modules gathered so far.
            allRead = false;
            continue;
        }
        modules.push_back({entry, GetSiblingNumber(entry), *size, sha1});
    }
    return allRead;
}

CString ComposeDescriptor(const DescriptorForm& form, const std::vector<DescriptorModule>& modules) {
    CString text = DescriptorHead(form);
    for (const DescriptorModule& module : modules)
        text += DescriptorCodPair(module.name, module.siblingNumber, module.size, module.sha1);
    return text;
}

// The format must hold two %s conversions and no others, as exactly two C strings are passed.
CString Formatted(const platform::Text& format, const CString& first, const CString& second) {
    CString text;
    text.Format(format.Get(), static_cast<const char*>(first), static_cast<const char*>(second));
    return text;
}

// A module's header, its data segment and its strings lie within this many
// bytes of its start, whatever its sizes say.
constexpr size_t kModuleReadLimit = 0x2C + 0xFFFF + 0xFFFF;

// The name, version, dependencies and creation time that the listed modules
// give; what cannot be taken is said in the notes.
void TakeModuleValues(const std::vector<CString>& entries, const GenerateOptions& options,
                      platform::Services& services, platform::FolderHandle folder, DescriptorForm& descriptor,
                      std::vector<CString>& notes) {
    std::vector<ListedCod> listed;
    for (const CString& entry : entries) {
        std::string bytes;
        // Asks for at most 44 + 65535 + 65535 = 131114 bytes, however large the file is. A failed
        // read still gives an entry, with the reason in place of the contents, so the derivation
        // sees the list complete and in order.
        CodContents contents = services.ReadFileStart(folder, entry, kModuleReadLimit, bytes)
                                   ? ReadCodContents(bytes)
                                   : CodContents{UnreadableCod{kCodCannotBeRead}};
        listed.push_back({entry, std::move(contents)});
    }
    std::optional<ModuleValues> values = DeriveModuleValues(listed);
    if (!values) {
        notes.push_back(messages::kNoReadableModule.Get());
        return;
    }
    // Set before the base module is looked at, so the dependencies are taken even when that module
    // cannot be read. Creation time, name and version come from the base module alone and
    // otherwise stay as they were.
    descriptor.moduleDependencies = values->dependencies;
    if (!values->base) {
        notes.push_back(messages::kBaseModuleUnreadable.Get());
        return;
    }
    const BaseModuleValues& base = *values->base;
    descriptor.creationTime = base.creationTime;
    if (!options.nameTyped) {
        if (base.nameUsable) {
            descriptor.name = base.name;
        } else {
            // The form's name stays in force, and the note shows both names.
            notes.push_back(Formatted(messages::kModuleNameUnusable, base.name, descriptor.name));
        }
    }
    if (!options.versionTyped) {
        if (base.versionUsable) {
            descriptor.version = base.version;
        } else {
            notes.push_back(Formatted(messages::kModuleVersionUnusable, base.version, descriptor.version));
        }
    }
}

}  // namespace

// Looks only at whether the text is empty; whether it yields entries is settled in Generate.
bool CheckStoredList(const CString& storedList, GenerateSink& sink) {
    if (!storedList.IsEmpty()) return true;
    sink.ShowMessage(messages::kNoCodFiles.Get(), MessageKind::Failure);
    return false;
}

GenerateOutcome Generate(const GenerateForm& form, platform::Services& services, GenerateSink& sink,
                         const GenerateOptions& options) {
    GenerateOutcome outcome;
    // Filled in first, so that an early refusal also tells its folder and list. After the lone-COD
    // stage both are replaced by what that stage left in the working folder.
    outcome.folder = form.folder;
    outcome.codList = form.codList;
    // Returns a copy of the outcome, so other fields must be set before the call. Without a
    // message the sink is not told.
    auto end = [&](GenerateResult result, const char* message = nullptr) {
        if (message) sink.ShowMessage(message, MessageKind::Failure);
        outcome.result = result;
        return outcome;
    };

    if (form.name.IsEmpty() || form.vendor.IsEmpty() || form.version.IsEmpty() || form.description.IsEmpty()) {
        return end(GenerateResult::FormIncomplete, messages::kFormIncomplete);
    }
    // An empty version would pass this rule, so the test for empty fields has to come first.
    if (!IsDigitsAndDots(form.version)) return end(GenerateResult::BadVersion, messages::kBadVersion);
    if (HasControlCharacters(form.description) || HasControlCharacters(form.vendor)) {
        return end(GenerateResult::ControlCharacters, messages::kControlCharacters);
    }
    // The name becomes a file and maybe a folder inside the chosen folder.
    if (!IsUsableSoftwareName(form.name)) return end(GenerateResult::CreateFailed, messages::kCreateFailed);

    // The folder is opened once: a swap of its path for a link later leads
    // nothing elsewhere.
    platform::OpenedFolder chosen(services, options.collectionRoot.IsEmpty()
                                                ? services.OpenFolder(form.folder)
                                                : OpenApplicationFolder(services, options.collectionRoot, form.folder));
    WorkingFolder folder{form.folder, form.codList, chosen.get()};
    CZipDllWrapper unzip(services);
    platform::FolderHandle subfolderHandle = platform::kNoFolder;
    // Unless the modules name it, the descriptor's name is known before
    // anything is made: a kept one leaves the archive unexpanded and the
    // modules unread.
    const CString typedDescriptor = form.name + ".jad";
    // Null when the modules may give the name, since the final name is not known yet; the rename
    // at the end then keeps an existing descriptor.
    const CString* keptDescriptor = options.keepExisting && !options.fromCod ? &typedDescriptor : nullptr;
    LoneCodResult stage =
        ExpandLoneCod(form.codCount, form.name, folder, subfolderHandle, unzip, services, sink, keptDescriptor);
    // Wrapped before the first return after the stage, so that no way out leaves the handle
    // without an owner.
    platform::OpenedFolder subfolder(services, subfolderHandle);
    outcome.folder = folder.path;
    outcome.codList = folder.codList;
    if (stage == LoneCodResult::DescriptorKept) outcome.descriptorName = typedDescriptor;
    if (stage != LoneCodResult::NotApplicable && stage != LoneCodResult::Expanded) return end(FromLoneCod(stage));
    // After an expansion the modules lie in the subfolder, and the descriptor goes beside them.
    platform::FolderHandle target = stage == LoneCodResult::Expanded ? subfolder.get() : chosen.get();
    uint64_t existingSize = 0;
    if (keptDescriptor && target != platform::kNoFolder && services.FileSize(target, typedDescriptor, existingSize)) {
        outcome.descriptorName = typedDescriptor;
        return end(GenerateResult::DescriptorKept);
    }

    std::vector<CString> entries = CodListEntries(folder.codList);
    // A descriptor without a module is one that the handheld refuses.
    if (entries.empty()) return end(GenerateResult::NoCodFiles, messages::kNoCodFiles);
    // A folder that did not open is refused only here, so an empty list is reported ahead of it.
    if (target == platform::kNoFolder) return end(GenerateResult::CreateFailed, messages::kCreateFailed);

    // The text goes to a new file beside the descriptor and replaces it only
    // once written whole, so a failed write never loses an existing one.
    CString tempName;
    // Created before the modules are probed, so a folder that takes no new file is refused first.
    // From here on, each failure has to remove this file again.
    platform::FileHandle file = services.CreateTempFile(target, tempName);
    if (file == platform::kNoFile) return end(GenerateResult::CreateFailed, messages::kCreateFailed);
    std::vector<DescriptorModule> modules;
    if (!ProbeAll(entries, options.sha1, services, target, sink, modules)) {
        // Closed before it is removed, since Windows can refuse to delete an open file.
        services.CloseFile(file);
        services.RemoveFile(target, tempName);
        return end(GenerateResult::SizeProbeFailed);
    }
    DescriptorForm descriptor{form.name, form.description, form.vendor, form.version};
    if (options.fromCod) TakeModuleValues(entries, options, services, target, descriptor, outcome.notes);
    CString text = ComposeDescriptor(descriptor, modules);
    // Uses the name from `descriptor`, which the modules may have changed, and not
    // typedDescriptor.
    CString descriptorName = descriptor.name + ".jad";
    bool written = services.WriteToFile(file, text.bytes());
    // CloseFile stands first so that it runs after a failed write too; the other way round, &&
    // would skip it and leave the file open. A failed close counts as a failed write.
    written = services.CloseFile(file) && written;
    // With keepExisting the rename must not replace a file, which also covers a descriptor that
    // appeared after the check above.
    bool placed = written && (options.keepExisting ? services.RenameNew(target, tempName, descriptorName)
                                                   : services.RenameOver(target, tempName, descriptorName));
    if (!placed) {
        services.RemoveFile(target, tempName);
        // A descriptor there already is kept: one under the modules' own name,
        // or one that another program wrote meanwhile.
        if (written && options.keepExisting && services.FileSize(target, descriptorName, existingSize)) {
            outcome.descriptorName = descriptorName;
            return end(GenerateResult::DescriptorKept);
        }
        return end(GenerateResult::WriteFailed, messages::kWriteFailed);
    }
    outcome.descriptorName = descriptorName;
    // Handed over only after the rename, so the outcome of a failed run lists no modules.
    outcome.modules = std::move(modules);
    CString success;
    success.Format(messages::kSucceededFormat, static_cast<const char*>(outcome.folder));
    sink.ShowMessage(success, MessageKind::Success);
    return end(GenerateResult::Written);
}
