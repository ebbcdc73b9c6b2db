// The run-time binding to UNZDLL.DLL, the outside unzip library: loading
// it, its two entry points, its version, and one extraction request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/services.h"
#include "unzip/unzip_records.h"

enum UnzipWrapperError : int32_t {
    UNZIP_ERR_LOAD_FAILED = 1,
    UNZIP_ERR_ENTRY_MISSING = 2,
    UNZIP_ERR_NOT_LOADED = 3,
};

// The library's file name, as it is looked for.
inline constexpr const char* kUnzipDllName = "UNZDLL.DLL";

// What one extraction request came to.
struct ExtractionResult {
    // Reports of the library that carried an error code.
    int errorsReported = 0;
    // The members that the library reported written, by their names in the
    // archive.
    std::vector<std::string> writtenMembers;
};

class CZipDllWrapper {
public:
    explicit CZipDllWrapper(platform::Services& services);
    virtual ~CZipDllWrapper();
    CZipDllWrapper(const CZipDllWrapper&) = delete;
    CZipDllWrapper& operator=(const CZipDllWrapper&) = delete;

    // 1 when the library is loaded on return; 0 with m_nLastError set.
    int LoadUnzipDll();
    // Returns 1 in every case.
    int UnloadUnzipDll();
    int IsUnzipDllLoaded() const;
    uint32_t QueryUnzipDllVersion();
    void SetErrorCode(int32_t code);

    // Extracts every member of the archive into the target folder, which it
    // makes the current directory for the call, and comes back to the
    // current directory of before. Each report of the library that carries
    // an error code goes to `show` as "Zip error %d:\n%s". Returns 1 in
    // every case: what the library did shows in `result`.
    int ExtractAll(const char* archivePath, platform::FolderHandle targetFolder,
                   const std::function<void(const CString&)>& show, ExtractionResult& result);

    int32_t m_nLastError;
    platform::LibraryHandle m_hUnzipDll;
    UnzDllExecFn m_pfnUnzDllExec;
    GetUnzDllVersionFn m_pfnGetUnzDllVersion;

private:
    void InitUnzipRequest(UnzipRequest* request);
    void FreeUnzipRequest(UnzipRequest* request);

    platform::Services& m_services;
};

// Keeps the library loaded while a run makes many applications, so that
// each application's load finds it mapped already. Nothing when it cannot
// be loaded: each application then says so as it would alone.
class UnzipDllKeeper {
public:
    explicit UnzipDllKeeper(platform::Services& services)
        : m_services(services), m_library(services.OpenLibrary(kUnzipDllName)) {}
    ~UnzipDllKeeper() {
        if (m_library) m_services.CloseLibrary(m_library);
    }
    UnzipDllKeeper(const UnzipDllKeeper&) = delete;
    UnzipDllKeeper& operator=(const UnzipDllKeeper&) = delete;

private:
    platform::Services& m_services;
    platform::LibraryHandle m_library;
};

// "Zip error %d:\n%s" with the report's code and message, the whole text
// cut to 1023 bytes.
CString FormatZipError(const UnzipStatus& status);

// The request's callback: passes each report on to the extraction that is
// running on this thread; returns 0.
int UNZ_CALL ZipErrorCallback(UnzipStatus* status);
