#include "unzdll/member_data.h"

#include <algorithm>
#include <new>

namespace unzdll {
namespace {

// Large enough that writes cost little per byte, small enough to stay in cache.
constexpr std::size_t kChunkSize = 256 * 1024;

// zlib counts input in 32-bit units.
constexpr std::size_t kMaxInflateInput = 1u << 30;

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
    if (member.IsEncrypted()) return Fault{UNZ_ERR_ENCRYPTED, "it is encrypted, which is not supported"};
    if (member.method != kMethodStored && member.method != kMethodDeflated) {
        return Fault{UNZ_ERR_METHOD,
                     "its compression method " + std::to_string(member.method) + " is not supported (only stored and deflated are)"};
    }
    return std::nullopt;
}

MemberDecoder::MemberDecoder() : buffer_(kChunkSize) {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
}

MemberDecoder::~MemberDecoder() { inflateEnd(&stream_); }

std::optional<Fault> MemberDecoder::Decode(ByteView stored, const Member& member, const ChunkSink& sink) {
    if (std::optional<Fault> unsupported = CheckSupported(member)) return unsupported;
    return member.method == kMethodStored ? Copy(stored, member, sink) : Inflate(stored, member, sink);
}

std::optional<Fault> MemberDecoder::Copy(ByteView stored, const Member& member, const ChunkSink& sink) {
    if (member.compressedSize != member.uncompressedSize) {
        return Fault{UNZ_ERR_DAMAGED, "it is stored, yet its compressed and uncompressed sizes differ"};
    }
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < stored.size(); at += kChunkSize) {
        const ByteView chunk = stored.subspan(at, std::min(kChunkSize, stored.size() - at));
        crc = UpdateCrc(crc, chunk);
        if (std::optional<Fault> fault = sink(chunk)) return fault;
    }
    return CheckResult(member, stored.size(), crc);
}

std::optional<Fault> MemberDecoder::Inflate(ByteView stored, const Member& member, const ChunkSink& sink) {
    if (inflateReset(&stream_) != Z_OK) throw std::bad_alloc();
    stream_.avail_in = 0;  // a member that failed may have left input behind
    ByteView input = stored;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    for (;;) {
        if (stream_.avail_in == 0 && !input.empty()) {
            const std::size_t feed = std::min(input.size(), kMaxInflateInput);
            stream_.next_in = const_cast<Bytef*>(input.data());
            stream_.avail_in = static_cast<uInt>(feed);
            input = input.subspan(feed);
        }
        // Room for one byte past the declared size, to tell a stream that
        // gives more without handing that byte on.
        const std::uint64_t room = member.uncompressedSize - produced;
        stream_.next_out = buffer_.data();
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
        if (status == Z_STREAM_END) break;
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        if (status == Z_BUF_ERROR && stream_.avail_in == 0 && input.empty()) {
            return Fault{UNZ_ERR_CHECK, "its compressed data ends before the deflate stream does"};
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return Fault{UNZ_ERR_DAMAGED, std::string("its compressed data is corrupt (") +
                                              (stream_.msg ? stream_.msg : "inflate failed") + ")"};
        }
    }
    return CheckResult(member, produced, crc);
}

}  // namespace unzdll
