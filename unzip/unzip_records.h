// The two records exchanged with UNZDLL.DLL, and its entry points.
//
// This header is all that the program and the library share: the library
// lives outside the program and knows nothing else of it. The request is
// made of 32-bit words with no padding on a 32-bit target (16460 bytes);
// on a 64-bit target the same fields stand in the same order, pointers
// pointer-wide.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define UNZ_CALL __stdcall
#else
#define UNZ_CALL
#endif

#if defined(_WIN32) && defined(UNZDLL_BUILDING)
#define UNZ_EXPORT __declspec(dllexport)
#elif !defined(_WIN32) && defined(UNZDLL_BUILDING)
#define UNZ_EXPORT __attribute__((visibility("default")))
#else
#define UNZ_EXPORT
#endif

extern "C" {

// What the library reports through the callback. Only nErrorCode and
// szMessage are read by the program; the rest helps a reader of a report.
struct UnzipStatus {
    uint32_t cbSize;         // 0x00 size of this record in bytes
    uint32_t dwVersion;      // 0x04 the library's version, as GetUnzDllVersion gives it
    uint32_t nMemberIndex;   // 0x08 central-directory index of the member concerned, or UNZ_NO_MEMBER
    uint32_t nMembersDone;   // 0x0C members written so far by this request
    uint32_t nMembersTotal;  // 0x10 members in the archive, 0 until the directory is read
    int32_t nErrorCode;      // 0x14 one of UnzipErrorCode; 0: nothing to show
    uint32_t cchMessage;     // 0x18 length of szMessage without its NUL
    char szMessage[4096];    // 0x1C NUL-terminated text, held in the record itself
};

enum UnzipErrorCode : int32_t {
    UNZ_OK = 0,
    UNZ_ERR_NOT_ZIP = 1,          // no zip signature, no end of central directory
    UNZ_ERR_DAMAGED = 2,          // truncated or damaged archive, inconsistent records
    UNZ_ERR_METHOD = 3,           // compression method other than stored or deflated
    UNZ_ERR_ENCRYPTED = 4,        // encrypted member
    UNZ_ERR_CHECK = 5,            // CRC or size mismatch; the member is removed
    UNZ_ERR_NAME = 6,             // member name refused (absolute, "..", drive, NUL, ...)
    UNZ_ERR_ZIP64 = 7,            // ZIP64 records refused
    UNZ_ERR_BOMB = 8,             // overlapping members, or sizes beyond what the archive holds
    UNZ_ERR_WRITE = 9,            // a file or folder could not be made or written
    UNZ_ERR_REQUEST = 10,         // the request itself is unusable (no archive path, archive unreadable)
    UNZ_ERR_LINK = 11,            // member stored as a symbolic link: not made
};

constexpr uint32_t UNZ_NO_MEMBER = 0xFFFFFFFFu;

typedef int(UNZ_CALL* ZipErrorCallbackFn)(UnzipStatus* status);

constexpr int UNZ_MAX_FILE_SPECS = 4096;

// The extraction request. The words that the program sets to fixed values
// belong to the library; it may read them but relies on nothing in them.
struct UnzipRequest {
    uint32_t dwReserved00;                   // 0x00 0
    uint32_t dwReserved04;                   // 0x04 0
    uint32_t dwVersion;                      // 0x08 GetUnzDllVersion, asked while filling
    ZipErrorCallbackFn pfnCallback;          // 0x0C
    uint32_t adwReserved10[10];              // 0x10..0x37 0
    uint32_t dwReserved38;                   // 0x38 1
    uint32_t dwReserved3C;                   // 0x3C 1
    int32_t nFileSpecCount;                  // 0x40 entries of apszFileSpecs in use
    char* pszArchivePath;                    // 0x44
    uint32_t dwReserved48;                   // 0x48 7
    char* apszFileSpecs[UNZ_MAX_FILE_SPECS];  // 0x4C
};

typedef uint32_t(UNZ_CALL* GetUnzDllVersionFn)(void);
typedef int(UNZ_CALL* UnzDllExecFn)(UnzipRequest* request);

UNZ_EXPORT uint32_t UNZ_CALL GetUnzDllVersion(void);
UNZ_EXPORT int UNZ_CALL UnzDllExec(UnzipRequest* request);

}  // extern "C"

static_assert(offsetof(UnzipStatus, nErrorCode) == 0x14);
static_assert(offsetof(UnzipStatus, szMessage) == 0x1C);
static_assert(sizeof(UnzipStatus) == 0x1C + 4096);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(UnzipRequest, dwVersion) == 0x08);
static_assert(offsetof(UnzipRequest, pfnCallback) == 0x0C);
static_assert(offsetof(UnzipRequest, adwReserved10) == 0x10);
static_assert(offsetof(UnzipRequest, dwReserved38) == 0x38);
static_assert(offsetof(UnzipRequest, dwReserved3C) == 0x3C);
static_assert(offsetof(UnzipRequest, nFileSpecCount) == 0x40);
static_assert(offsetof(UnzipRequest, pszArchivePath) == 0x44);
static_assert(offsetof(UnzipRequest, dwReserved48) == 0x48);
static_assert(offsetof(UnzipRequest, apszFileSpecs) == 0x4C);
static_assert(sizeof(UnzipRequest) == 16460);
#endif
