/*
 * Gives tests a folder of their own under the system's temporary directory, tied to the life of a
 * TempDir, and reads and writes whole files byte for byte.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
#if defined(_WIN32)
    // No mkdtemp: a random name, tried again while it is taken.
    std::random_device random;
    do {
        m_path = std::filesystem::temp_directory_path() / ("moltravik-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "moltravik-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path only
    // after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form reports a file system error instead of throwing it, as an exception must
    // not leave a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileOfSize(const std::filesystem::path& path, size_t size) { WriteFile(path, std::string(size, 'M')); }

}  // namespace testing_support
