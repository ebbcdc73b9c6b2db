/*
 * Passes file, folder, directory and process calls through to the platform's own services, so
 * tests work on the real disk, and steps in at a few points where a public flag or hook asks for
 * it. The library calls are the exception: they answer from the libraries map and leave the real
 * loader alone, with the inner symbol maps serving as handles. Tests set the flags, hooks and map
 * before the code under test runs and read the two counters afterwards.
 */
#include "tests/support/fake_services.h"

namespace testing_support {

FakeServices::FakeServices() : m_real(platform::SystemServices()) {}

platform::FolderHandle FakeServices::OpenFolder(const CString& path) { return m_real.OpenFolder(path); }
platform::FolderHandle FakeServices::OpenSubfolder(platform::FolderHandle parent, const CString& name) {
    return m_real.OpenSubfolder(parent, name);
}
void FakeServices::CloseFolder(platform::FolderHandle folder) { m_real.CloseFolder(folder); }
bool FakeServices::MakeSubfolder(platform::FolderHandle parent, const CString& name) {
    return m_real.MakeSubfolder(parent, name);
}
bool FakeServices::ListFolder(platform::FolderHandle folder, std::vector<platform::FolderEntry>& entries) {
    return m_real.ListFolder(folder, entries);
}
bool FakeServices::FileSize(platform::FolderHandle folder, const CString& name, uint64_t& size) {
    return m_real.FileSize(folder, name, size);
}
bool FakeServices::ReadFileStart(platform::FolderHandle folder, const CString& name, size_t count,
                                 std::string& bytes) {
    return m_real.ReadFileStart(folder, name, count, bytes);
}
bool FakeServices::ReadFileChunks(platform::FolderHandle folder, const CString& name,
                                  const std::function<bool(std::string_view)>& chunk) {
    return m_real.ReadFileChunks(folder, name, chunk);
}
platform::FileHandle FakeServices::CreateTempFile(platform::FolderHandle folder, CString& name) {
    // A requested failure makes no file and leaves name as the caller passed it.
    return failCreate ? platform::kNoFile : m_real.CreateTempFile(folder, name);
}
bool FakeServices::WriteToFile(platform::FileHandle file, const std::string& bytes) {
    if (beforeWrite) beforeWrite();
    // Of five bytes, two reach the file, as 5 / 2 is 2. Nothing here closes the file after the
    // failure; that stays with the caller.
    if (failWrite) {
        // Half the text reaches the file before the write fails.
        m_real.WriteToFile(file, bytes.substr(0, bytes.size() / 2));
        return false;
    }
    return m_real.WriteToFile(file, bytes);
}
bool FakeServices::CloseFile(platform::FileHandle file) { return m_real.CloseFile(file); }
bool FakeServices::RenameOver(platform::FolderHandle folder, const CString& from, const CString& to) {
    return m_real.RenameOver(folder, from, to);
}
bool FakeServices::RenameNew(platform::FolderHandle folder, const CString& from, const CString& to) {
    return m_real.RenameNew(folder, from, to);
}
void FakeServices::RemoveFile(platform::FolderHandle folder, const CString& name) { m_real.RemoveFile(folder, name); }
platform::FolderHandle FakeServices::MakeTemporaryFolder(CString& path) { return m_real.MakeTemporaryFolder(path); }
void FakeServices::RemoveTemporaryFolder(const CString& path) { m_real.RemoveTemporaryFolder(path); }
CString FakeServices::AbsolutePath(const CString& path) { return m_real.AbsolutePath(path); }
bool FakeServices::CurrentDirectory(CString& path) { return m_real.CurrentDirectory(path); }
bool FakeServices::ChangeDirectory(const CString& path) { return m_real.ChangeDirectory(path); }
bool FakeServices::ChangeDirectory(platform::FolderHandle folder) {
    if (beforeChangeDirectory) beforeChangeDirectory();
    // The flag is looked at after the hook, so the hook runs even when the change is made to fail,
    // and a failing change does not reach the real service.
    return !failChangeDirectory && m_real.ChangeDirectory(folder);
}

// The handle is the address of the symbol map inside libraries. Map nodes do not move, so it stays
// good while a test adds other libraries, but not once this entry is erased. A failed lookup is
// not counted.
platform::LibraryHandle FakeServices::OpenLibrary(const char* fileName) {
    auto found = libraries.find(fileName);
    if (found == libraries.end()) return nullptr;
    ++libraryOpens;
    return &found->second;
}

std::vector<std::string> FakeServices::LibraryPlaces(const char* fileName) { return {std::string("fake:") + fileName}; }

// The library must be a handle from OpenLibrary, as it is cast back without a check. A symbol
// stored as null and a missing one look the same to the caller.
void* FakeServices::LibrarySymbol(platform::LibraryHandle library, const char* name) {
    auto& symbols = *static_cast<std::map<std::string, void*>*>(library);
    auto found = symbols.find(name);
    return found == symbols.end() ? nullptr : found->second;
}

void FakeServices::CloseLibrary(platform::LibraryHandle) { ++libraryCloses; }

bool FakeServices::StartOwnProgram(const std::vector<std::string>& arguments, platform::ChildProcess& child) {
    return !failStartOwnProgram && m_real.StartOwnProgram(arguments, child);
}
bool FakeServices::ReadFromPipe(platform::FileHandle pipe, std::string& bytes) {
    return m_real.ReadFromPipe(pipe, bytes);
}
int FakeServices::WaitForChild(platform::ProcessHandle process) { return m_real.WaitForChild(process); }

}  // namespace testing_support
