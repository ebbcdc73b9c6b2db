// Turning a member's stored bytes back into its content: copied or
// inflated, checked against the size and CRC the directory declares, and
// never more than the declared size handed on.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <zlib.h>

#include "unzdll/zip_reader.h"

namespace unzdll {

// Stored bytes are taken, and content handed on, this much at a time: large
// enough that writes cost little per byte, small enough to stay in cache. A
// reader's buffer of this size takes each piece without a copy.
inline constexpr std::size_t kMemberChunkSize = 256 * 1024;

// Takes the content a piece at a time; a fault stops the decoding.
using ChunkSink = std::function<std::optional<Fault>(ByteView chunk)>;

// Refuses what no decoding can give: encrypted members, methods other than
// stored and deflated, stored members whose two sizes differ.
std::optional<Fault> CheckSupported(const Member& member);

// Keeps one inflate state and output buffer for all the members of a request.
class MemberDecoder {
public:
    MemberDecoder();
    ~MemberDecoder();
    MemberDecoder(const MemberDecoder&) = delete;
    MemberDecoder& operator=(const MemberDecoder&) = delete;

    // Passes the content of the member whose stored bytes these are to sink.
    // Whatever sink received is to be discarded when a fault comes back;
    // when reading failed, stored.Failure() holds the same fault.
    std::optional<Fault> Decode(RangeReader& stored, const Member& member, const ChunkSink& sink);

private:
    std::optional<Fault> Copy(RangeReader& stored, const Member& member, const ChunkSink& sink);
    std::optional<Fault> Inflate(RangeReader& stored, const Member& member, const ChunkSink& sink);

    z_stream stream_{};
    ReadBuffer buffer_;
};

}  // namespace unzdll
