#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/services.h"

namespace testing_support {

// The real services, with failures and libraries put in on request and
// every library and heap call counted.
class FakeServices : public platform::Services {
public:
    FakeServices();

    bool failCreate = false;
    bool failWrite = false;
    bool failChangeDirectoryTo = false;  // any change but the one back
    int failAllocationNumber = 0;        // 1: the first allocation fails, ...
    // Libraries by file name: their symbols by name. A name missing here
    // cannot be loaded.
    std::map<std::string, std::map<std::string, void*>> libraries;

    int libraryOpens = 0;
    int libraryCloses = 0;
    int allocations = 0;
    int frees = 0;
    std::vector<std::string> directoryChanges;

    bool FindCodFiles(const CString& folder, std::vector<platform::FoundFile>& found) override;
    bool FileSize(const CString& path, uint32_t& size) override;
    bool ReadFileStart(const CString& path, size_t count, std::string& bytes) override;
    platform::FileHandle CreateTempFileIn(const CString& folder, CString& path) override;
    bool WriteToFile(platform::FileHandle file, const std::string& bytes) override;
    bool CloseFile(platform::FileHandle file) override;
    bool RenameOver(const CString& from, const CString& to) override;
    void RemoveFile(const CString& path) override;
    CString AbsolutePath(const CString& path) override;
    bool MakeDirectory(const CString& path) override;
    bool IsRealDirectory(const CString& path) override;
    bool CurrentDirectory(CString& path) override;
    bool ChangeDirectory(const CString& path) override;
    platform::LibraryHandle OpenLibrary(const char* fileName) override;
    void* LibrarySymbol(platform::LibraryHandle library, const char* name) override;
    void CloseLibrary(platform::LibraryHandle library) override;
    void* AllocateBlock(size_t size) override;
    void FreeBlock(void* block) override;

private:
    platform::Services& m_real;
    CString m_startDirectory;
};

}  // namespace testing_support
