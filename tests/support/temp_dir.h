#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder, removed with all it holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// A file of `size` bytes that does not begin as a zip archive.
void WriteFileOfSize(const std::filesystem::path& path, size_t size);

}  // namespace testing_support
