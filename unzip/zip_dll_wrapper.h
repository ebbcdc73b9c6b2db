// The run-time binding to UNZDLL.DLL, the outside unzip library: loading
// it, its two entry points, its version, and one extraction request.
#pragma once

#include <cstdint>

#include "platform/services.h"
#include "unzip/unzip_records.h"

enum UnzipWrapperError : int32_t {
    UNZIP_ERR_LOAD_FAILED = 1,
    UNZIP_ERR_ENTRY_MISSING = 2,
    UNZIP_ERR_NOT_LOADED = 3,
};

class CZipDllWrapper {
public:
    CZipDllWrapper();
    virtual ~CZipDllWrapper();
    CZipDllWrapper(const CZipDllWrapper&) = delete;
    CZipDllWrapper& operator=(const CZipDllWrapper&) = delete;

    // 1 when the unzip side is loaded on return; 0 with m_nLastError set.
    int LoadUnzipDll();
    // The release operations return 1 in every case.
    int UnloadUnzipDll();
    int UnloadZipDll();
    int UnloadAll();
    int IsUnzipDllLoaded() const;
    int IsZipDllLoaded() const;
    uint32_t QueryUnzipDllVersion();
    void SetErrorCode(int32_t code);

    // Extracts every member of the archive into targetFolder, which it makes
    // the current directory for the call. 1 in every case: what was
    // extracted shows in the folder, and the library reports its errors
    // through ZipErrorCallback.
    int ExtractAll(const char* archivePath, const char* targetFolder);
    void InitUnzipRequest(UnzipRequest* request);
    void FreeUnzipRequest(UnzipRequest* request);

    int32_t m_nLastError;
    // The zip side has no library in this program: its members stay null.
    platform::LibraryHandle m_hZipDll;
    platform::LibraryHandle m_hUnzipDll;
    void* m_pfnZipExec;
    UnzDllExecFn m_pfnUnzDllExec;
    void* m_pfnZipVersion;
    GetUnzDllVersionFn m_pfnGetUnzDllVersion;
};

// Shows each report that carries a non-zero code; returns 0.
int UNZ_CALL ZipErrorCallback(UnzipStatus* status);
