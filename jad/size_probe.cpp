/*
 * Measures a listed file through its open folder; failures all end in one message and nullopt, so
 * callers need no message of their own.
 */
#include "jad/size_probe.h"

#include "jad/messages.h"

std::optional<uint32_t> GetCodFileSize(platform::Services& services, platform::FolderHandle folder,
                                       const CString& name, GenerateSink& sink) {
    uint64_t size = 0;
    // 4294967295 still fits; one more would wrap to 0 in the cast.
    if (folder == platform::kNoFolder || !services.FileSize(folder, name, size) || size > UINT32_MAX) {
        sink.ShowMessage(messages::kReadFailed.Get(), MessageKind::Failure);
        return std::nullopt;
    }
    return static_cast<uint32_t>(size);
}
