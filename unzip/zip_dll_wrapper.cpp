#include "unzip/zip_dll_wrapper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/threads.h"

namespace {

constexpr size_t kFileSpecBlockSize = 261;
constexpr const char* kAllFiles = "*.*";

// The callback carries no context of its own: the extraction under way on
// this thread is where its reports go.
struct RunningExtraction {
    const std::function<void(const CString&)>* show;
    ExtractionResult* result;
};
thread_local RunningExtraction* t_running = nullptr;

// A heap copy of `text` in a zeroed block of at least `size` bytes; null
// when the heap has none.
char* HeapBlock(const char* text, size_t size) {
    auto* block = static_cast<char*>(std::calloc(size, 1));
    if (block) std::memcpy(block, text, std::strlen(text) + 1);
    return block;
}

}  // namespace

CZipDllWrapper::CZipDllWrapper(platform::Services& services)
    : m_nLastError(0),
      m_hUnzipDll(nullptr),
      m_pfnUnzDllExec(nullptr),
      m_pfnGetUnzDllVersion(nullptr),
      m_services(services) {}

CZipDllWrapper::~CZipDllWrapper() { UnloadUnzipDll(); }

int CZipDllWrapper::IsUnzipDllLoaded() const {
    return m_hUnzipDll && m_pfnGetUnzDllVersion && m_pfnUnzDllExec ? 1 : 0;
}

void CZipDllWrapper::SetErrorCode(int32_t code) { m_nLastError = code; }

int CZipDllWrapper::LoadUnzipDll() {
    if (IsUnzipDllLoaded()) return 1;
    m_hUnzipDll = m_services.OpenLibrary(kUnzipDllName);
    if (!m_hUnzipDll) {
        SetErrorCode(UNZIP_ERR_LOAD_FAILED);
        return 0;
    }
    // A library that lacks an entry point stays mapped: it does not count
    // as loaded, so nothing here releases it.
    m_pfnGetUnzDllVersion =
        reinterpret_cast<GetUnzDllVersionFn>(m_services.LibrarySymbol(m_hUnzipDll, "GetUnzDllVersion"));
    if (!m_pfnGetUnzDllVersion) {
        SetErrorCode(UNZIP_ERR_ENTRY_MISSING);
        return 0;
    }
    m_pfnUnzDllExec = reinterpret_cast<UnzDllExecFn>(m_services.LibrarySymbol(m_hUnzipDll, "UnzDllExec"));
    if (!m_pfnUnzDllExec) {
        SetErrorCode(UNZIP_ERR_ENTRY_MISSING);
        return 0;
    }
    return 1;
}

int CZipDllWrapper::UnloadUnzipDll() {
    if (IsUnzipDllLoaded()) {
        m_services.CloseLibrary(m_hUnzipDll);
        m_hUnzipDll = nullptr;
        m_pfnUnzDllExec = nullptr;
        m_pfnGetUnzDllVersion = nullptr;
    }
    return 1;
}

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
    std::free(request->pszArchivePath);
    request->pszArchivePath = nullptr;
    for (int32_t i = 0; i < request->nFileSpecCount; ++i) {
        std::free(request->apszFileSpecs[i]);
        request->apszFileSpecs[i] = nullptr;
    }
}

int CZipDllWrapper::ExtractAll(const char* archivePath, platform::FolderHandle targetFolder,
                               const std::function<void(const CString&)>& show, ExtractionResult& result) {
    result = ExtractionResult();
    // Never call through a missing entry point, and never extract into any
    // folder but the target.
    if (!IsUnzipDllLoaded()) return 1;
    // The library finds its target in the current directory, which every
    // thread of the process shares: one extraction at a time.
    static platform::ProcessMutex currentDirectoryLock;
    platform::ScopedLock locked(currentDirectoryLock);
    CString savedDirectory;
    bool haveSavedDirectory = m_services.CurrentDirectory(savedDirectory);
    if (!m_services.ChangeDirectory(targetFolder)) return 1;

    UnzipRequest request{};
    InitUnzipRequest(&request);
    request.pszArchivePath = HeapBlock(archivePath, std::strlen(archivePath) + 1);
    if (request.pszArchivePath) {
        request.nFileSpecCount = 1;
        request.apszFileSpecs[0] = HeapBlock(kAllFiles, kFileSpecBlockSize);
        if (request.apszFileSpecs[0]) {
            RunningExtraction running{&show, &result};
            t_running = &running;
            m_pfnUnzDllExec(&request);
            t_running = nullptr;
        }
    }
    FreeUnzipRequest(&request);

    if (haveSavedDirectory) m_services.ChangeDirectory(savedDirectory);
    return 1;
}

CString FormatZipError(const UnzipStatus& status) {
    char text[1024];
    int messageLength = static_cast<int>(strnlen(status.szMessage, sizeof status.szMessage));
    std::snprintf(text, sizeof text, "Zip error %d:\n%.*s", status.nErrorCode, messageLength, status.szMessage);
    return text;
}

int UNZ_CALL ZipErrorCallback(UnzipStatus* status) {
    if (!t_running) return 0;
    if (status->nErrorCode == 0) {
        // A report without a code names a member that was written.
        size_t length = strnlen(status->szMessage, sizeof status->szMessage);
        t_running->result->writtenMembers.emplace_back(status->szMessage, length);
        return 0;
    }
    ++t_running->result->errorsReported;
    (*t_running->show)(FormatZipError(*status));
    return 0;
}
