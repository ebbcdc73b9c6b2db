// Where an archive's bytes come from: read a piece at a time at 64-bit
// offsets into buffers of bounded size, never mapped, so that memory stays
// flat for an archive of any size, and an archive that shrinks while it is
// read gives a fault rather than a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "unzip/unzip_records.h"

namespace unzdll {

using ByteView = std::span<const std::uint8_t>;

// Leaves the bytes of a growing buffer as they come, where std::allocator
// would zero them: a read fills them anyway, and the pages of a large
// buffer that a small archive never reaches are then never touched.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    UnzeroedAllocator() = default;
    template <class U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
};

using ReadBuffer = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

// Why an archive or one of its members could not be extracted; the message
// is English and goes to the program as it stands.
struct Fault {
    UnzipErrorCode code;
    std::string message;
};

// An archive's bytes, as they were when it was opened.
class ArchiveReader {
public:
    explicit ArchiveReader(std::uint64_t size) : size_(size) {}
    virtual ~ArchiveReader() = default;

    // The size the archive had when it was opened; later growth is not read.
    std::uint64_t Size() const { return size_; }

    // Fills out with the bytes at offset, which with out's size lies within
    // Size(). Faults (UNZ_ERR_DAMAGED) when the archive no longer holds them
    // or cannot be read.
    virtual std::optional<Fault> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

private:
    std::uint64_t size_;
};

Fault ArchiveShrank();
Fault ArchiveUnreadable(std::string_view reason);

// Whether the archive holds every byte of [offset, offset + length).
bool Holds(const ArchiveReader& archive, std::uint64_t offset, std::uint64_t length);

// Bytes held in memory: the tests and the fuzz target read through this.
class MemoryArchive final : public ArchiveReader {
public:
    explicit MemoryArchive(ByteView bytes) : ArchiveReader(bytes.size()), bytes_(bytes) {}

    std::optional<Fault> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    ByteView bytes_;
};

// Reads [begin, end) of an archive in order through a buffer the caller
// lends, which it sizes: at least that much is read at once.
class RangeReader {
public:
    RangeReader(const ArchiveReader& archive, std::uint64_t begin, std::uint64_t end,
                ReadBuffer& buffer);

    // The next count bytes, valid until the next call. Nothing when the
    // range ends first, or when a read fails (Failure() then holds why).
    std::optional<ByteView> Take(std::size_t count);

    // The same bytes as Take, which the next call gives again.
    std::optional<ByteView> Peek(std::size_t count);

    // Bytes of the range not yet taken.
    std::uint64_t Remaining() const { return end_ - position_ + (filled_ - start_); }

    const std::optional<Fault>& Failure() const { return failure_; }

private:
    const ArchiveReader& archive_;
    std::uint64_t position_;  // the first byte not yet in the buffer
    std::uint64_t end_;
    ReadBuffer& buffer_;
    std::size_t chunk_;
    std::size_t start_ = 0;   // the first buffered byte not yet taken
    std::size_t filled_ = 0;  // the end of the buffered bytes
    std::optional<Fault> failure_;
};

}  // namespace unzdll
