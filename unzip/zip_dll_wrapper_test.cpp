#include "unzip/zip_dll_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/dialog_harness.h"
#include "tests/support/fake_services.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::DialogHarness;
using testing_support::FakeServices;
using testing_support::TempDir;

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
        requests.push_back(*request);
        archivePath = request->pszArchivePath;
        fileSpecBlock.assign(request->apszFileSpecs[0], 261);
        directory = std::filesystem::current_path().string();
        UnzipStatus status{};
        status.nErrorCode = UNZ_ERR_CHECK;
        std::strcpy(status.szMessage, "bad crc");
        request->pfnCallback(&status);
        return 1;
    }
};

class Wrapper : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingLibrary::versionCalls = 0;
        RecordingLibrary::requests.clear();
        services.libraries["UNZDLL.DLL"] = {
            {"GetUnzDllVersion", reinterpret_cast<void*>(&RecordingLibrary::Version)},
            {"UnzDllExec", reinterpret_cast<void*>(&RecordingLibrary::Exec)},
        };
    }
    FakeServices services;
    platform::ScopedServices scoped{services};
};

TEST_F(Wrapper, LoadsOnceAndFreesOnce) {
    {
        CZipDllWrapper wrapper;
        EXPECT_EQ(wrapper.LoadUnzipDll(), 1);
        EXPECT_EQ(wrapper.LoadUnzipDll(), 1);
        EXPECT_EQ(services.libraryOpens, 1);
        EXPECT_EQ(wrapper.QueryUnzipDllVersion(), 0x1234u);
    }
    EXPECT_EQ(services.libraryCloses, 1);
    {
        CZipDllWrapper wrapper;
        wrapper.LoadUnzipDll();
        EXPECT_EQ(wrapper.UnloadUnzipDll(), 1);
        EXPECT_EQ(wrapper.UnloadUnzipDll(), 1);
        EXPECT_EQ(wrapper.IsUnzipDllLoaded(), 0);
    }
    EXPECT_EQ(services.libraryCloses, 2);
    CZipDllWrapper fresh;
    EXPECT_EQ(fresh.UnloadAll(), 1);
    EXPECT_EQ(services.libraryCloses, 2);
}

TEST_F(Wrapper, MissingLibrary) {
    services.libraries.clear();
    CZipDllWrapper wrapper;
    EXPECT_EQ(wrapper.LoadUnzipDll(), 0);
    EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_LOAD_FAILED);
    EXPECT_EQ(wrapper.m_hUnzipDll, nullptr);
    EXPECT_EQ(wrapper.m_hZipDll, nullptr);
    EXPECT_EQ(wrapper.m_pfnUnzDllExec, nullptr);
    EXPECT_EQ(wrapper.m_pfnGetUnzDllVersion, nullptr);
    EXPECT_EQ(wrapper.m_pfnZipExec, nullptr);
    EXPECT_EQ(wrapper.m_pfnZipVersion, nullptr);
}

TEST_F(Wrapper, LibraryWithOnlyTheVersionEntry) {
    services.libraries["UNZDLL.DLL"].erase("UnzDllExec");
    {
        CZipDllWrapper wrapper;
        EXPECT_EQ(wrapper.LoadUnzipDll(), 0);
        EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_ENTRY_MISSING);
        EXPECT_NE(wrapper.m_pfnGetUnzDllVersion, nullptr);
        EXPECT_EQ(wrapper.IsUnzipDllLoaded(), 0);
        EXPECT_EQ(wrapper.QueryUnzipDllVersion(), 0u);
        EXPECT_EQ(wrapper.m_nLastError, UNZIP_ERR_NOT_LOADED);
        EXPECT_EQ(RecordingLibrary::versionCalls, 0);
        EXPECT_EQ(wrapper.ExtractAll("a.zip", "."), 1);
        EXPECT_TRUE(RecordingLibrary::requests.empty());
    }
    EXPECT_EQ(services.libraryCloses, 0);
}

TEST_F(Wrapper, ExtractAllFillsTheRequestInTheTargetFolderAndComesBack) {
    TempDir target;
    DialogHarness harness;
    std::string before = std::filesystem::current_path().string();
    std::string longPath = "/" + std::string(5000, 'p') + ".cod";
    CZipDllWrapper wrapper;
    ASSERT_EQ(wrapper.LoadUnzipDll(), 1);
    EXPECT_EQ(wrapper.ExtractAll(longPath.c_str(), target.str().c_str()), 1);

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
    EXPECT_EQ(RecordingLibrary::versionCalls, 1);
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_EQ(services.allocations, 2);
    EXPECT_EQ(services.frees, 2);
    // The library's reports reach the user; ExtractAll still returns 1.
    EXPECT_EQ(harness.messages, std::vector<std::string>{"Zip error 5:\nbad crc"});
}

TEST_F(Wrapper, ExtractAllRunsNothingWhereItCannotGo) {
    CZipDllWrapper notLoaded;
    EXPECT_EQ(notLoaded.ExtractAll("a.zip", "."), 1);

    CZipDllWrapper wrapper;
    ASSERT_EQ(wrapper.LoadUnzipDll(), 1);
    services.failChangeDirectoryTo = true;
    EXPECT_EQ(wrapper.ExtractAll("a.zip", "/nowhere"), 1);
    services.failChangeDirectoryTo = false;
    TempDir target;
    // What was had is freed; a block that could not be had goes to free as null.
    for (auto [failing, frees] : {std::pair{1, 1}, std::pair{2, 2}}) {
        services.allocations = services.frees = 0;
        services.failAllocationNumber = failing;
        EXPECT_EQ(wrapper.ExtractAll("a.zip", target.str().c_str()), 1);
        EXPECT_EQ(services.frees, frees) << failing;
    }
    EXPECT_TRUE(RecordingLibrary::requests.empty());
}

TEST(ZipErrorCallback, ShowsOnlyNonZeroCodesCutToTheBuffer) {
    DialogHarness harness;
    UnzipStatus status{};
    EXPECT_EQ(ZipErrorCallback(&status), 0);
    EXPECT_TRUE(harness.messages.empty());

    status.nErrorCode = -7;
    std::strcpy(status.szMessage, "disk full");
    EXPECT_EQ(ZipErrorCallback(&status), 0);

    status.nErrorCode = 2;
    std::memset(status.szMessage, 'm', sizeof status.szMessage);  // no NUL in the record at all
    ZipErrorCallback(&status);
    ASSERT_EQ(harness.messages.size(), 2u);
    EXPECT_EQ(harness.messages[0], "Zip error -7:\ndisk full");
    EXPECT_EQ(harness.messages[1], "Zip error 2:\n" + std::string(1023 - 13, 'm'));
}

}  // namespace
