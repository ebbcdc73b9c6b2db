#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/services.h"

namespace testing_support {

// The real services, with failures and libraries put in on request and
// every library call counted.
class FakeServices : public platform::Services {
public:
    FakeServices();

    bool failCreate = false;
    bool failWrite = false;
    bool failChangeDirectory = false;  // into a folder by its handle
    bool failStartOwnProgram = false;
    // Runs just before the change into a folder by its handle: a test's
    // chance to swap folders under the command.
    std::function<void()> beforeChangeDirectory;
    // Runs just before a file is written: a test's chance to put another
    // program's file where the command's will go.
    std::function<void()> beforeWrite;
    // Libraries by file name: their symbols by name. A name missing here
    // cannot be loaded.
    std::map<std::string, std::map<std::string, void*>> libraries;

    int libraryOpens = 0;
    int libraryCloses = 0;

    platform::FolderHandle OpenFolder(const CString& path) override;
    platform::FolderHandle OpenSubfolder(platform::FolderHandle parent, const CString& name) override;
    void CloseFolder(platform::FolderHandle folder) override;
    bool MakeSubfolder(platform::FolderHandle parent, const CString& name) override;
    bool ListFolder(platform::FolderHandle folder, std::vector<platform::FolderEntry>& entries) override;
    bool FileSize(platform::FolderHandle folder, const CString& name, uint64_t& size) override;
    bool ReadFileStart(platform::FolderHandle folder, const CString& name, size_t count, std::string& bytes) override;
    bool ReadFileChunks(platform::FolderHandle folder, const CString& name,
                        const std::function<bool(std::string_view)>& chunk) override;
    platform::FileHandle CreateTempFile(platform::FolderHandle folder, CString& name) override;
    bool WriteToFile(platform::FileHandle file, const std::string& bytes) override;
    bool CloseFile(platform::FileHandle file) override;
    bool RenameOver(platform::FolderHandle folder, const CString& from, const CString& to) override;
    bool RenameNew(platform::FolderHandle folder, const CString& from, const CString& to) override;
    void RemoveFile(platform::FolderHandle folder, const CString& name) override;
    platform::FolderHandle MakeTemporaryFolder(CString& path) override;
    void RemoveTemporaryFolder(const CString& path) override;
    CString AbsolutePath(const CString& path) override;
    bool CurrentDirectory(CString& path) override;
    bool ChangeDirectory(const CString& path) override;
    bool ChangeDirectory(platform::FolderHandle folder) override;
    platform::LibraryHandle OpenLibrary(const char* fileName) override;
    std::vector<std::string> LibraryPlaces(const char* fileName) override;
    void* LibrarySymbol(platform::LibraryHandle library, const char* name) override;
    void CloseLibrary(platform::LibraryHandle library) override;
    bool StartOwnProgram(const std::vector<std::string>& arguments, platform::ChildProcess& child) override;
    bool ReadFromPipe(platform::FileHandle pipe, std::string& bytes) override;
    int WaitForChild(platform::ProcessHandle process) override;

private:
    platform::Services& m_real;
};

}  // namespace testing_support
