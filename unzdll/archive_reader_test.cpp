/*
 * Checks the range reader against bytes whose values follow from their offsets, so a piece from
 * the wrong place shows in the comparison, and against a source whose reads fail. Running out of
 * range and failing to read both give nothing; Failure() is what tells them apart.
 */
#include "unzdll/archive_reader.h"

#include <gtest/gtest.h>

#include <numeric>

namespace unzdll {
namespace {

// The values wrap to 0 after 255, so offset 256 holds 0 again.
std::vector<std::uint8_t> Counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

std::vector<std::uint8_t> Expected(std::size_t from, std::size_t count) {
    const std::vector<std::uint8_t> all = Counting(from + count);
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

// No view becomes an empty vector, which equals none of the non-empty pieces expected below.
std::vector<std::uint8_t> Bytes(const std::optional<ByteView>& view) {
    return view ? std::vector<std::uint8_t>(view->begin(), view->end()) : std::vector<std::uint8_t>{};
}

// Pieces smaller and larger than the buffer, across its refills, come out
// in order and only from the range.
TEST(RangeReader, TakesTheRangeInOrderWhateverThePieceSize) {
    const std::vector<std::uint8_t> bytes = Counting(1000);
    const MemoryArchive archive(bytes);
    ReadBuffer buffer(64);
    RangeReader range(archive, 100, 900, buffer);

    EXPECT_EQ(Bytes(range.Take(10)), Expected(100, 10));
    EXPECT_EQ(Bytes(range.Peek(200)), Expected(110, 200));
    EXPECT_EQ(Bytes(range.Take(200)), Expected(110, 200));
    // The range has 800 bytes and 210 are taken; the Peek took nothing.
    EXPECT_EQ(range.Remaining(), 590u);
    // One byte too many gives nothing and consumes nothing, so the 590 can still be taken.
    EXPECT_EQ(range.Take(591), std::nullopt);
    EXPECT_EQ(Bytes(range.Take(590)), Expected(310, 590));
    EXPECT_EQ(range.Remaining(), 0u);
    EXPECT_EQ(range.Take(1), std::nullopt);
    EXPECT_FALSE(range.Failure().has_value());
}

class FailingArchive final : public ArchiveReader {
public:
    // The size covers the range asked for, so it is the read that fails and not a bounds check.
    FailingArchive() : ArchiveReader(100) {}
    std::optional<Fault> ReadAt(std::uint64_t, std::span<std::uint8_t>) const override { return ArchiveShrank(); }
};

TEST(RangeReader, KeepsTheFaultOfAFailedRead) {
    const FailingArchive archive;
    ReadBuffer buffer(16);
    RangeReader range(archive, 0, 100, buffer);
    EXPECT_EQ(range.Take(4), std::nullopt);
    ASSERT_TRUE(range.Failure().has_value());
    EXPECT_EQ(range.Failure()->code, UNZ_ERR_DAMAGED);
    EXPECT_EQ(range.Failure()->message, "The archive shrank while it was read.");
}

}  // namespace
}  // namespace unzdll
