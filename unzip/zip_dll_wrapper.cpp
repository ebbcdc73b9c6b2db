#include "unzip/zip_dll_wrapper.h"

#include <cstdio>
#include <cstring>

#include "platform/afxwin.h"

namespace {

constexpr const char* kUnzipDllName = "UNZDLL.DLL";
constexpr size_t kFileSpecBlockSize = 261;
constexpr const char* kAllFiles = "*.*";

}  // namespace

CZipDllWrapper::CZipDllWrapper()
    : m_nLastError(0),
      m_hZipDll(nullptr),
      m_hUnzipDll(nullptr),
      m_pfnZipExec(nullptr),
      m_pfnUnzDllExec(nullptr),
      m_pfnZipVersion(nullptr),
      m_pfnGetUnzDllVersion(nullptr) {}

CZipDllWrapper::~CZipDllWrapper() { UnloadAll(); }

int CZipDllWrapper::IsUnzipDllLoaded() const {
    return m_hUnzipDll && m_pfnGetUnzDllVersion && m_pfnUnzDllExec ? 1 : 0;
}

int CZipDllWrapper::IsZipDllLoaded() const { return m_hZipDll && m_pfnZipVersion && m_pfnZipExec ? 1 : 0; }

void CZipDllWrapper::SetErrorCode(int32_t code) { m_nLastError = code; }

int CZipDllWrapper::LoadUnzipDll() {
    if (IsUnzipDllLoaded()) return 1;
    platform::Services& services = platform::CurrentServices();
    m_hUnzipDll = services.OpenLibrary(kUnzipDllName);
    if (!m_hUnzipDll) {
        SetErrorCode(UNZIP_ERR_LOAD_FAILED);
        return 0;
    }
    // A library that lacks an entry point stays mapped: the side does not
    // count as loaded, so nothing here releases it.
    m_pfnGetUnzDllVersion =
        reinterpret_cast<GetUnzDllVersionFn>(services.LibrarySymbol(m_hUnzipDll, "GetUnzDllVersion"));
    if (!m_pfnGetUnzDllVersion) {
        SetErrorCode(UNZIP_ERR_ENTRY_MISSING);
        return 0;
    }
    m_pfnUnzDllExec = reinterpret_cast<UnzDllExecFn>(services.LibrarySymbol(m_hUnzipDll, "UnzDllExec"));
    if (!m_pfnUnzDllExec) {
        SetErrorCode(UNZIP_ERR_ENTRY_MISSING);
        return 0;
    }
    return 1;
}

int CZipDllWrapper::UnloadUnzipDll() {
    if (IsUnzipDllLoaded()) {
        platform::CurrentServices().CloseLibrary(m_hUnzipDll);
        m_hUnzipDll = nullptr;
        m_pfnUnzDllExec = nullptr;
        m_pfnGetUnzDllVersion = nullptr;
    }
    return 1;
}

int CZipDllWrapper::UnloadZipDll() {
    if (IsZipDllLoaded()) {
        platform::CurrentServices().CloseLibrary(m_hZipDll);
        m_hZipDll = nullptr;
        m_pfnZipExec = nullptr;
        m_pfnZipVersion = nullptr;
    }
    return 1;
}

int CZipDllWrapper::UnloadAll() { return UnloadZipDll() && UnloadUnzipDll() ? 1 : 0; }

uint32_t CZipDllWrapper::QueryUnzipDllVersion() {
    if (!IsUnzipDllLoaded()) {
        SetErrorCode(UNZIP_ERR_NOT_LOADED);
        return 0;
    }
    return m_pfnGetUnzDllVersion();
}

void CZipDllWrapper::InitUnzipRequest(UnzipRequest* request) {
    request->dwReserved00 = 0;
    request->dwReserved04 = 0;
    request->dwVersion = QueryUnzipDllVersion();
    for (uint32_t& word : request->adwReserved10) word = 0;
    request->nFileSpecCount = 0;
    request->pszArchivePath = nullptr;
    request->pfnCallback = ZipErrorCallback;
    request->dwReserved38 = 1;
    request->dwReserved3C = 1;
    request->dwReserved48 = 7;
}

void CZipDllWrapper::FreeUnzipRequest(UnzipRequest* request) {
    platform::Services& services = platform::CurrentServices();
    services.FreeBlock(request->pszArchivePath);
    request->pszArchivePath = nullptr;
    for (int32_t i = 0; i < request->nFileSpecCount; ++i) {
        services.FreeBlock(request->apszFileSpecs[i]);
        request->apszFileSpecs[i] = nullptr;
    }
}

int CZipDllWrapper::ExtractAll(const char* archivePath, const char* targetFolder) {
    // Never call through a missing entry point, and never extract into any
    // folder but the target.
    if (!IsUnzipDllLoaded()) return 1;
    platform::Services& services = platform::CurrentServices();
    CString savedDirectory;
    bool haveSavedDirectory = services.CurrentDirectory(savedDirectory);
    if (!services.ChangeDirectory(targetFolder)) return 1;

    UnzipRequest request{};
    InitUnzipRequest(&request);
    size_t pathSize = std::strlen(archivePath) + 1;
    request.pszArchivePath = static_cast<char*>(services.AllocateBlock(pathSize));
    if (request.pszArchivePath) {
        std::memset(request.pszArchivePath, 0, pathSize);
        std::memcpy(request.pszArchivePath, archivePath, pathSize);
        request.nFileSpecCount = 1;
        request.apszFileSpecs[0] = static_cast<char*>(services.AllocateBlock(kFileSpecBlockSize));
        if (request.apszFileSpecs[0]) {
            std::memset(request.apszFileSpecs[0], 0, kFileSpecBlockSize);
            std::memcpy(request.apszFileSpecs[0], kAllFiles, std::strlen(kAllFiles) + 1);
            m_pfnUnzDllExec(&request);
        }
    }
    FreeUnzipRequest(&request);

    if (haveSavedDirectory) services.ChangeDirectory(savedDirectory);
    return 1;
}

int UNZ_CALL ZipErrorCallback(UnzipStatus* status) {
    if (status->nErrorCode != 0) {
        char text[1024];
        int messageLength = static_cast<int>(strnlen(status->szMessage, sizeof status->szMessage));
        std::snprintf(text, sizeof text, "Zip error %d:\n%.*s", status->nErrorCode, messageLength,
                      status->szMessage);
        AfxMessageBox(text, MB_OK, 0);
    }
    return 0;
}
