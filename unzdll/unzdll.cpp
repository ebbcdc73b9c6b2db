// The entry points of UNZDLL.DLL. Every fault goes to the request's callback
// in an UnzipStatus; nothing escapes as an exception.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "unzdll/extract.h"
#include "unzdll/file_system.h"
#include "unzip/unzip_records.h"

namespace {

// 1.0: the major version in the high word, the minor in the low word.
constexpr std::uint32_t kUnzDllVersion = 0x00010000;

// Passes each report to the caller's callback and remembers the first error, which becomes the
// result of UnzDllExec.
class CallbackReporter {
public:
    explicit CallbackReporter(ZipErrorCallbackFn callback) : callback_(callback) {}

    void Report(UnzipErrorCode code, std::string_view message, std::uint32_t memberIndex,
                const unzdll::Progress& progress) {
        // Comes before the callback check, so a request without a callback still gets its error
        // code. A report with UNZ_OK leaves the value open for a later error.
        if (firstError_ == UNZ_OK) firstError_ = code;
        if (callback_ == nullptr) return;
        // Zeroing the record also supplies the NUL that ends szMessage, as the copy below never
        // fills the last byte.
        UnzipStatus status{};
        status.cbSize = sizeof status;
        status.dwVersion = kUnzDllVersion;
        status.nMemberIndex = memberIndex;
        status.nMembersDone = progress.membersDone;
        status.nMembersTotal = progress.membersTotal;
        status.nErrorCode = code;
        const std::size_t length = std::min(message.size(), sizeof status.szMessage - 1);
        std::memcpy(status.szMessage, message.data(), length);
        // The length after any cut, without the closing NUL.
        status.cchMessage = static_cast<std::uint32_t>(length);
        // The record lives on this stack frame, so the callback must copy whatever it wants to
        // keep.
        callback_(&status);
    }

    int FirstError() const { return firstError_; }

private:
    ZipErrorCallbackFn callback_;
    int firstError_ = UNZ_OK;
};

// Checks the request, opens the archive and extracts it, stopping at the first step that fails.
// The order matters, as each check makes the next step's reads valid.
void Execute(const UnzipRequest& request, CallbackReporter& reporter) {
    const auto reportRequest = [&](std::string_view message) {
        reporter.Report(UNZ_ERR_REQUEST, message, UNZ_NO_MEMBER, {});
    };
    if (request.pszArchivePath == nullptr || *request.pszArchivePath == '\0') {
        return reportRequest("The request names no archive.");
    }
    // Must come before the cast below, which would turn -1 into a huge count.
    if (request.nFileSpecCount < 0 || request.nFileSpecCount > UNZ_MAX_FILE_SPECS) {
        return reportRequest("The request's count of file patterns is out of range.");
    }
    // Slots past the count are not looked at, and a count of 0 gives an empty list.
    const auto patterns = std::span(request.apszFileSpecs).first(static_cast<std::size_t>(request.nFileSpecCount));
    // A string_view cannot be built from a null pointer, so this has to precede filePatterns. Only
    // null is refused; a pattern of "" passes.
    if (std::find(patterns.begin(), patterns.end(), nullptr) != patterns.end()) {
        return reportRequest("The request leaves one of its file patterns empty.");
    }
    const std::vector<std::string_view> filePatterns(patterns.begin(), patterns.end());

    std::variant<std::unique_ptr<unzdll::ArchiveReader>, unzdll::Fault> archiveOrFault =
        unzdll::OpenArchiveFile(request.pszArchivePath);
    if (const unzdll::Fault* fault = std::get_if<unzdll::Fault>(&archiveOrFault)) {
        // Only the fault's message is used: an archive that cannot be opened is reported as
        // UNZ_ERR_REQUEST.
        return reportRequest(fault->message);
    }
    // The reader stays owned by archiveOrFault, which outlives this call.
    unzdll::ExtractArchive(*std::get<std::unique_ptr<unzdll::ArchiveReader>>(archiveOrFault), filePatterns,
                           [&](const unzdll::Fault& fault, std::uint32_t memberIndex, const unzdll::Progress& progress) {
                               reporter.Report(fault.code, fault.message, memberIndex, progress);
                           });
}

}  // namespace

extern "C" {

UNZ_EXPORT uint32_t UNZ_CALL GetUnzDllVersion(void) { return kUnzDllVersion; }

// Returns the first fault's code, UNZ_OK when there was none; the callback's
// own result is not used.
UNZ_EXPORT int UNZ_CALL UnzDllExec(UnzipRequest* request) {
    // Without a request there is no callback either, so the return value alone tells the caller.
    if (request == nullptr) return UNZ_ERR_REQUEST;
    // Declared outside the try so that the handlers can report through it. Report itself needs no
    // heap memory, so it still works after a bad_alloc.
    CallbackReporter reporter(request->pfnCallback);
    try {
        Execute(*request, reporter);
    } catch (const std::bad_alloc&) {
        // What was written before stays written.
        reporter.Report(UNZ_ERR_REQUEST, "Extraction stopped: the process ran out of memory.", UNZ_NO_MEMBER, {});
    } catch (...) {
        // If a fault was reported before the exception, its code remains the result.
        reporter.Report(UNZ_ERR_REQUEST, "Extraction stopped by an internal error.", UNZ_NO_MEMBER, {});
    }
    return reporter.FirstError();
}

}  // extern "C"
