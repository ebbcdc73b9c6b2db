// Test helpers: the tests' zip writer in these tests' words, and a scratch
// folder to extract into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "unzdll/zip_reader.h"

namespace unzdll_test {

unzdll::ByteView View(const std::string& bytes);

// The tests' one zip writer, in the words of these tests.
using testing_support::Crc32;
using testing_support::kLocalCrc;
using testing_support::kLocalFlags;
using testing_support::kLocalMethod;
using testing_support::kLocalName;
using testing_support::PutU16;
using testing_support::PutU32;
using testing_support::RawDeflate;
using testing_support::ReadFile;
using testing_support::WriteFile;
using testing_support::Zip;
using testing_support::ZipBuilder;
using TestMember = testing_support::ZipMember;

// Content that deflates to about half: words drawn from a small set, in
// an order seed picks.
std::string Prose(std::uint32_t seed, std::size_t size);

// Every file and folder below folder, relative, '/' separated, folders
// ending in '/'.
std::set<std::string> ListTree(const std::filesystem::path& folder);

// A fresh folder holding "out", the current directory while it lives.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Out() const { return root_ / "out"; }

private:
    std::filesystem::path previous_;
    testing_support::TempDir folder_;
    std::filesystem::path root_;
};

// What reading one member in memory gave: its content, or its fault's code.
struct MemberOutcome {
    std::string name;
    UnzipErrorCode code;
    std::string content;

    bool operator==(const MemberOutcome&) const = default;
};

void PrintTo(const MemberOutcome& outcome, std::ostream* out);

// Every member of the archive read in memory, or the directory's fault alone
// (named "").
std::vector<MemberOutcome> ReadAll(const std::string& archive);

}  // namespace unzdll_test
