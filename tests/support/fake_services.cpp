#include "tests/support/fake_services.h"

#include <cstdlib>

namespace testing_support {

FakeServices::FakeServices() : m_real(platform::SystemServices()) { m_real.CurrentDirectory(m_startDirectory); }

bool FakeServices::FindCodFiles(const CString& folder, std::vector<platform::FoundFile>& found) {
    return m_real.FindCodFiles(folder, found);
}
bool FakeServices::FileSize(const CString& path, uint32_t& size) { return m_real.FileSize(path, size); }
bool FakeServices::ReadFileStart(const CString& path, size_t count, std::string& bytes) {
    return m_real.ReadFileStart(path, count, bytes);
}
platform::FileHandle FakeServices::CreateTempFileIn(const CString& folder, CString& path) {
    return failCreate ? platform::kNoFile : m_real.CreateTempFileIn(folder, path);
}
bool FakeServices::WriteToFile(platform::FileHandle file, const std::string& bytes) {
    if (failWrite) {
        // Half the text reaches the file before the write fails.
        m_real.WriteToFile(file, bytes.substr(0, bytes.size() / 2));
        return false;
    }
    return m_real.WriteToFile(file, bytes);
}
bool FakeServices::CloseFile(platform::FileHandle file) { return m_real.CloseFile(file); }
bool FakeServices::RenameOver(const CString& from, const CString& to) { return m_real.RenameOver(from, to); }
void FakeServices::RemoveFile(const CString& path) { m_real.RemoveFile(path); }
CString FakeServices::AbsolutePath(const CString& path) { return m_real.AbsolutePath(path); }
bool FakeServices::MakeDirectory(const CString& path) { return m_real.MakeDirectory(path); }
bool FakeServices::IsRealDirectory(const CString& path) { return m_real.IsRealDirectory(path); }
bool FakeServices::CurrentDirectory(CString& path) { return m_real.CurrentDirectory(path); }

bool FakeServices::ChangeDirectory(const CString& path) {
    directoryChanges.push_back(path.bytes());
    if (failChangeDirectoryTo && !(path == m_startDirectory)) return false;
    return m_real.ChangeDirectory(path);
}

platform::LibraryHandle FakeServices::OpenLibrary(const char* fileName) {
    auto found = libraries.find(fileName);
    if (found == libraries.end()) return nullptr;
    ++libraryOpens;
    return &found->second;
}

void* FakeServices::LibrarySymbol(platform::LibraryHandle library, const char* name) {
    auto& symbols = *static_cast<std::map<std::string, void*>*>(library);
    auto found = symbols.find(name);
    return found == symbols.end() ? nullptr : found->second;
}

void FakeServices::CloseLibrary(platform::LibraryHandle) { ++libraryCloses; }

void* FakeServices::AllocateBlock(size_t size) {
    ++allocations;
    if (allocations == failAllocationNumber) return nullptr;
    return std::malloc(size);
}

void FakeServices::FreeBlock(void* block) {
    ++frees;
    std::free(block);
}

}  // namespace testing_support
