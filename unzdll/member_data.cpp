/*
 * Decodes one member's stored bytes by copying or inflating them, passing the content to a sink
 * piece by piece while keeping a running byte count and CRC. Decode first refuses what it cannot
 * handle, then picks the path by method; both paths end in the same comparison with the
 * directory's size and CRC. Since that verdict comes after the last piece, the sink may already
 * hold content that turns out wrong. One inflate state serves successive members and is reset at
 * the start of each inflated one.
 */
#include "unzdll/member_data.h"

#include <algorithm>
#include <new>

namespace unzdll {
namespace {

// The next piece of stored bytes, at most one chunk.
std::optional<ByteView> NextPiece(RangeReader& stored) {
    return stored.Take(static_cast<std::size_t>(std::min<std::uint64_t>(stored.Remaining(), kMemberChunkSize)));
}

std::uint32_t UpdateCrc(std::uint32_t crc, ByteView chunk) {
    return static_cast<std::uint32_t>(crc32_z(crc, chunk.data(), chunk.size()));
}

std::optional<Fault> CheckResult(const Member& member, std::uint64_t produced, std::uint32_t crc) {
    if (produced != member.uncompressedSize) {
        return Fault{UNZ_ERR_CHECK, "it holds " + std::to_string(produced) + " bytes where the directory declares " +
                                        std::to_string(member.uncompressedSize)};
    }
    if (crc != member.crc32) return Fault{UNZ_ERR_CHECK, "its content fails the CRC check"};
    return std::nullopt;
}

}  // namespace

std::optional<Fault> CheckSupported(const Member& member) {
    // Encryption is tested first, so an encrypted member is reported as such whatever its method
    // or sizes.
    if (member.IsEncrypted()) return Fault{UNZ_ERR_ENCRYPTED, "it is encrypted, which is not supported"};
    if (member.method != kMethodStored && member.method != kMethodDeflated) {
        return Fault{UNZ_ERR_METHOD,
                     "its compression method " + std::to_string(member.method) + " is not supported (only stored and deflated are)"};
    }
    if (member.method == kMethodStored && member.compressedSize != member.uncompressedSize) {
        return Fault{UNZ_ERR_DAMAGED, "it is stored, yet its compressed and uncompressed sizes differ"};
    }
    return std::nullopt;
}

MemberDecoder::MemberDecoder() : buffer_(kMemberChunkSize) {
    // Negative window bits select raw deflate, without the zlib header and trailer, which is the
    // form zip uses.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
}

MemberDecoder::~MemberDecoder() { inflateEnd(&stream_); }

std::optional<Fault> MemberDecoder::Decode(RangeReader& stored, const Member& member, const ChunkSink& sink) {
    if (std::optional<Fault> unsupported = CheckSupported(member)) return unsupported;
    return member.method == kMethodStored ? Copy(stored, member, sink) : Inflate(stored, member, sink);
}

std::optional<Fault> MemberDecoder::Copy(RangeReader& stored, const Member& member, const ChunkSink& sink) {
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    while (stored.Remaining() > 0) {
        const std::optional<ByteView> chunk = NextPiece(stored);
        if (!chunk) return stored.Failure();
        crc = UpdateCrc(crc, *chunk);
        produced += chunk->size();
        if (std::optional<Fault> fault = sink(*chunk)) return fault;
    }
    return CheckResult(member, produced, crc);
}

std::optional<Fault> MemberDecoder::Inflate(RangeReader& stored, const Member& member, const ChunkSink& sink) {
    if (inflateReset(&stream_) != Z_OK) throw std::bad_alloc();
    stream_.avail_in = 0;  // a member that failed may have left input behind
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    for (;;) {
        if (stream_.avail_in == 0 && stored.Remaining() > 0) {
            const std::optional<ByteView> piece = NextPiece(stored);
            if (!piece) return stored.Failure();
            // inflate reads straight from the reader's bytes, so the next piece is taken once this
            // one is used up. The cast is needed because zlib's pointer is not const; the input is
            // not written to.
            stream_.next_in = const_cast<Bytef*>(piece->data());
            stream_.avail_in = static_cast<uInt>(piece->size());
        }
        // Room for one byte past the declared size, to tell a stream that
        // gives more without handing that byte on.
        const std::uint64_t room = member.uncompressedSize - produced;
        stream_.next_out = buffer_.data();
        // With 1000 bytes declared and none produced, 1001 are offered. With 262144 declared, the
        // first round gets the plain buffer of 262144, and once that is filled the next round
        // offers just the one extra byte.
        stream_.avail_out = static_cast<uInt>(room < buffer_.size() ? room + 1 : buffer_.size());
        const int status = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t got = static_cast<std::size_t>(stream_.next_out - buffer_.data());
        if (got > room) {
            return Fault{UNZ_ERR_BOMB, "it inflates to more than its declared " + std::to_string(member.uncompressedSize) +
                                           " bytes, as in a zip bomb"};
        }
        if (got > 0) {
            const ByteView chunk(buffer_.data(), got);
            crc = UpdateCrc(crc, chunk);
            produced += got;
            if (std::optional<Fault> fault = sink(chunk)) return fault;
        }
        // The end of the stream is not yet success: one that ends with too few bytes is caught by
        // CheckResult.
        if (status == Z_STREAM_END) break;
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        // At least one byte of output space is offered, so Z_BUF_ERROR means inflate lacks input.
        // If stored bytes remain, the loop fetches more; if not, the stream was cut short.
        if (status == Z_BUF_ERROR && stream_.avail_in == 0 && stored.Remaining() == 0) {
            return Fault{UNZ_ERR_CHECK, "its compressed data ends before the deflate stream does"};
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            // msg can be null, as when the stream asks for a preset dictionary.
            return Fault{UNZ_ERR_DAMAGED, std::string("its compressed data is corrupt (") +
                                              (stream_.msg ? stream_.msg : "inflate failed") + ")"};
        }
    }
    return CheckResult(member, produced, crc);
}

}  // namespace unzdll
