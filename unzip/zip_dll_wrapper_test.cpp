/*
 * These tests run CZipDllWrapper without a real unzip library. The fixture registers two static
 * functions as the entry points of UNZDLL.DLL in the fake services, so a load binds the wrapper to
 * them. An extraction then reaches Exec, which records what it was given and sends two reports
 * back through the request's callback. Those reports end up in the fixture's `shown` and `result`,
 * while the request is checked through the recorder's statics.
 */
#include "unzip/zip_dll_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/fake_services.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::FakeServices;
using testing_support::TempDir;

// The entry points are plain function pointers without a context argument, so what they record has
// to be static and outlives a single test.
struct RecordingLibrary {
    static inline int versionCalls = 0;
    static inline std::vector<UnzipRequest> requests;
    static inline std::string archivePath;
    static inline std::string fileSpecBlock;
    static inline std::string directory;

    static uint32_t UNZ_CALL Version() {
        ++versionCalls;
        return 0x1234;
    }
    static int UNZ_CALL Exec(UnzipRequest* request) {
        // This copies the pointers, not the text behind them. ExtractAll frees those blocks before
        // it returns, so tests may read the words of a stored request but must not follow its
        // pointers; the strings are copied out here for that reason.
        requests.push_back(*request);
        archivePath = request->pszArchivePath;
        // Takes the whole block, including the zeros after the pattern, and so relies on the
        // wrapper allocating at least 261 bytes.
        fileSpecBlock.assign(request->apszFileSpecs[0], 261);
        // Sampled during the call, because ExtractAll has changed back by the time the test can
        // look.
        directory = std::filesystem::current_path().string();
        // The zeroed record has error code 0, so the first report counts as a written member; the
        // second, with code 5, counts as an error.
        UnzipStatus status{};
        std::strcpy(status.szMessage, "A.cod");
        request->pfnCallback(&status);
        status.nErrorCode = UNZ_ERR_CHECK;
        std::strcpy(status.szMessage, "bad crc");
        request->pfnCallback(&status);
        return 1;
    }
};

class Wrapper : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorded strings are not cleared: they mean something only after Exec has run in the
        // same test.
        RecordingLibrary::versionCalls = 0;
        RecordingLibrary::requests.clear();
        services.libraries["UNZDLL.DLL"] = {
            {"GetUnzDllVersion", reinterpret_cast<void*>(&RecordingLibrary::Version)},
            {"UnzDllExec", reinterpret_cast<void*>(&RecordingLibrary::Exec)},
        };
    }
    int Extract(CZipDllWrapper& wrapper, const char* archive, platform::FolderHandle target) {
        return wrapper.ExtractAll(archive, target, [this](const CString& text) { shown.push_back(text.bytes()); },
                                  result);
    }
    FakeServices services;
    std::vector<std::string> shown;
    ExtractionResult result;
};

TEST_F(Wrapper, LoadsOnceAndFreesOnce) {
    {
        CZipDllWrapper wrapper(services);
        EXPECT_EQ(wrapper.LoadUnzipDll(), 1);
        EXPECT_EQ(wrapper.LoadUnzipDll(), 1);
        EXPECT_EQ(services.libraryOpens, 1);
        EXPECT_EQ(wrapper.QueryUnzipDllVersion(), 0x1234u);
    }
    // The destructor made this close. In the next block the first unload clears the handle, so the
    // second unload and the destructor close nothing and the total is 2.
    EXPECT_EQ(services.libraryCloses, 1);
    {
        CZipDllWrapper wrapper(services);
        wrapper.LoadUnzipDll();
        EXPECT_EQ(wrapper.UnloadUnzipDll(), 1);
        EXPECT_EQ(wrapper.UnloadUnzipDll(), 1);
        EXPECT_EQ(wrapper.IsUnzipDllLoaded(), 0);
    }
    EXPECT_EQ(services.libraryCloses, 2);
}

TEST_F(Wrapper, MissingLibrary) {
    services.libraries.clear();
    CZipDllWrapper wrapper(services);
    EXPECT_EQ(wrapper.LoadUnzipDll(), 0);
    EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_LOAD_FAILED);
    EXPECT_EQ(wrapper.m_hUnzipDll, nullptr);
    EXPECT_EQ(wrapper.m_pfnUnzDllExec, nullptr);
    EXPECT_EQ(wrapper.m_pfnGetUnzDllVersion, nullptr);
}

TEST_F(Wrapper, LibraryWithOnlyTheVersionEntry) {
    services.libraries["UNZDLL.DLL"].erase("UnzDllExec");
    TempDir target;
    platform::OpenedFolder folder(services, services.OpenFolder(target.str().c_str()));
    {
        CZipDllWrapper wrapper(services);
        EXPECT_EQ(wrapper.LoadUnzipDll(), 0);
        EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_ENTRY_MISSING);
        // The version entry is bound before the lookup of the other one fails, so this pointer
        // alone does not mean loaded. The version query checks all three fields, and its error
        // replaces the earlier one.
        EXPECT_NE(wrapper.m_pfnGetUnzDllVersion, nullptr);
        EXPECT_EQ(wrapper.IsUnzipDllLoaded(), 0);
        EXPECT_EQ(wrapper.QueryUnzipDllVersion(), 0u);
        EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_NOT_LOADED);
        EXPECT_EQ(RecordingLibrary::versionCalls, 0);
        EXPECT_EQ(Extract(wrapper, "a.zip", folder.get()), 1);
        EXPECT_TRUE(RecordingLibrary::requests.empty());
    }
    EXPECT_EQ(services.libraryCloses, 0);
}

TEST_F(Wrapper, ExtractAllFillsTheRequestInTheTargetFolderAndComesBack) {
    TempDir target;
    platform::OpenedFolder folder(services, services.OpenFolder(target.str().c_str()));
    std::string before = std::filesystem::current_path().string();
    // At 5005 characters, the path shows that its block is sized from the text and not fixed. The
    // file need not exist, as Exec opens nothing.
    std::string longPath = "/" + std::string(5000, 'p') + ".cod";
    CZipDllWrapper wrapper(services);
    ASSERT_EQ(wrapper.LoadUnzipDll(), 1);
    EXPECT_EQ(Extract(wrapper, longPath.c_str(), folder.get()), 1);

    ASSERT_EQ(RecordingLibrary::requests.size(), 1u);
    const UnzipRequest& request = RecordingLibrary::requests[0];
    EXPECT_EQ(request.dwReserved00, 0u);
    EXPECT_EQ(request.dwReserved04, 0u);
    EXPECT_EQ(request.dwVersion, 0x1234u);
    for (uint32_t word : request.adwReserved10) EXPECT_EQ(word, 0u);
    EXPECT_EQ(request.dwReserved38, 1u);
    EXPECT_EQ(request.dwReserved3C, 1u);
    EXPECT_EQ(request.dwReserved48, 7u);
    EXPECT_EQ(request.nFileSpecCount, 1);
    EXPECT_EQ(request.pfnCallback, &ZipErrorCallback);
    EXPECT_EQ(RecordingLibrary::archivePath, longPath);
    EXPECT_EQ(RecordingLibrary::fileSpecBlock, std::string("*.*") + std::string(258, '\0'));
    EXPECT_EQ(RecordingLibrary::directory, target.str());
    // The one call comes from filling the request; loading only looks the entry up.
    EXPECT_EQ(RecordingLibrary::versionCalls, 1);
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    // The library's reports reach the user, and the written members are
    // told apart from the errors; ExtractAll still returns 1.
    EXPECT_EQ(shown, std::vector<std::string>{"Zip error 5:\nbad crc"});
    EXPECT_EQ(result.errorsReported, 1);
    EXPECT_EQ(result.writtenMembers, std::vector<std::string>{"A.cod"});
}

TEST_F(Wrapper, ExtractAllRunsNothingWhereItCannotGo) {
    CZipDllWrapper notLoaded(services);
    // The loaded check comes before any use of the folder, so no valid handle is needed here.
    EXPECT_EQ(Extract(notLoaded, "a.zip", platform::kNoFolder), 1);

    TempDir target;
    platform::OpenedFolder folder(services, services.OpenFolder(target.str().c_str()));
    CZipDllWrapper wrapper(services);
    ASSERT_EQ(wrapper.LoadUnzipDll(), 1);
    services.failChangeDirectory = true;
    EXPECT_EQ(Extract(wrapper, "a.zip", folder.get()), 1);
    // Covers both wrappers, since the recorder is not cleared between the two calls.
    EXPECT_TRUE(RecordingLibrary::requests.empty());
}

TEST(FormatZipError, CodeAndMessageCutToTheBuffer) {
    UnzipStatus status{};
    status.nErrorCode = -7;
    std::strcpy(status.szMessage, "disk full");
    EXPECT_EQ(FormatZipError(status), CString("Zip error -7:\ndisk full"));
    status.nErrorCode = 2;
    std::memset(status.szMessage, 'm', sizeof status.szMessage);  // no NUL in the record at all
    // The prefix takes 13 of the 1023 characters that fit before the NUL, leaving 1010 of the 4096
    // in the record.
    EXPECT_EQ(FormatZipError(status).bytes(), "Zip error 2:\n" + std::string(1023 - 13, 'm'));
}

}  // namespace
