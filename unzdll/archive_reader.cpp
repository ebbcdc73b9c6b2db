/*
 * Copies bounds-checked pieces out of an archive and hands a range of it to a caller in order.
 * Peek does the refilling and Take is Peek plus a step forward; between calls the unread bytes are
 * [start_, filled_) of the lent buffer, and position_ is the archive offset right after them.
 */
#include "unzdll/archive_reader.h"

#include <algorithm>
#include <cstring>

namespace unzdll {

Fault ArchiveShrank() { return {UNZ_ERR_DAMAGED, "The archive shrank while it was read."}; }

Fault ArchiveUnreadable(std::string_view reason) {
    return {UNZ_ERR_DAMAGED, "The archive cannot be read: " + std::string(reason) + "."};
}

// Subtracting, rather than adding offset and length, keeps a huge length from wrapping: with 100
// bytes and offset 90, a length of 20 is compared with 10.
bool Holds(const ArchiveReader& archive, std::uint64_t offset, std::uint64_t length) {
    return offset <= archive.Size() && length <= archive.Size() - offset;
}

std::optional<Fault> MemoryArchive::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (!Holds(*this, offset, out.size())) return ArchiveShrank();
    if (out.empty()) return std::nullopt;  // the data of empty spans may be null
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return std::nullopt;
}

RangeReader::RangeReader(const ArchiveReader& archive, std::uint64_t begin, std::uint64_t end,
                         ReadBuffer& buffer)
    : archive_(archive), position_(begin), end_(end), buffer_(buffer), chunk_(std::max<std::size_t>(buffer.size(), 1)) {}

std::optional<ByteView> RangeReader::Peek(std::size_t count) {
    if (failure_ || count > Remaining()) return std::nullopt;
    if (filled_ - start_ < count) {
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
        filled_ -= start_;
        start_ = 0;
        if (buffer_.size() < std::max(count, chunk_)) buffer_.resize(std::max(count, chunk_));
        // As count is at most Remaining(), this one read covers what is missing. With 64-byte
        // chunks and 54 bytes unread, Peek(200) grows the buffer to 200 and reads 146.
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - filled_, end_ - position_));
        if (std::optional<Fault> fault = archive_.ReadAt(position_, std::span(buffer_).subspan(filled_, length))) {
            // Once kept, the fault makes every later call return nothing without reading again.
            failure_ = std::move(fault);
            return std::nullopt;
        }
        position_ += length;
        filled_ += length;
    }
    return ByteView(buffer_).subspan(start_, count);
}

std::optional<ByteView> RangeReader::Take(std::size_t count) {
    std::optional<ByteView> bytes = Peek(count);
    if (bytes) start_ += count;
    return bytes;
}

}  // namespace unzdll
