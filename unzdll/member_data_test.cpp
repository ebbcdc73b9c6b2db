/*
 * Checks MemberDecoder on archives held in memory: content must come back whole by both methods,
 * broken members must give their own error codes, and a stream longer than declared must be
 * stopped in time. Tests build a Member from content, alter it where a fault is wanted, and run it
 * through a helper that collects the code and the content received. Decoders are reused within a
 * test, so a case also runs on whatever state the one before it left.
 */
#include "unzdll/member_data.h"

#include <gtest/gtest.h>

#include "unzdll/test_support.h"

namespace unzdll_test {
namespace {

using unzdll::ByteView;
using unzdll::Fault;
using unzdll::Member;
using unzdll::MemberDecoder;

// Content that deflate neither shrinks to nothing nor leaves alone, several
// output chunks long.
std::string MixedContent(std::size_t size) {
    std::string content(size, '\0');
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        // The arithmetic wraps at 32 bits from a fixed seed, so each run gets the same bytes. One
        // byte in three is the top byte of the state; the others follow a repeating pattern that
        // deflate can shorten.
        state = state * 1103515245 + 12345;
        content[i] = static_cast<char>(i % 3 == 0 ? state >> 24 : i % 251);
    }
    return content;
}

Member Declared(std::uint16_t method, std::string_view content) {
    Member member;
    member.method = method;
    member.crc32 = Crc32(content);
    member.uncompressedSize = content.size();
    return member;
}

struct Decoded {
    std::optional<UnzipErrorCode> code;
    std::string content;
};

Decoded Decode(MemberDecoder& decoder, const std::string& stored, const Member& member) {
    Decoded decoded;
    const unzdll::MemoryArchive archive(View(stored));
    // A quarter of kMemberChunkSize, so the decoder can ask for pieces larger than the reader's
    // buffer.
    unzdll::ReadBuffer buffer(64 * 1024);
    unzdll::RangeReader input(archive, 0, archive.Size(), buffer);
    const std::optional<Fault> fault = decoder.Decode(input, member, [&](ByteView chunk) {
        decoded.content.append(chunk.begin(), chunk.end());
        return std::optional<Fault>();
    });
    if (fault) decoded.code = fault->code;
    return decoded;
}

TEST(MemberData, CopiesAndInflatesContentOverManyChunks) {
    // At 262144 bytes a chunk, the stored method hands this on as 11 full chunks and a last one of
    // 116416.
    const std::string content = MixedContent(3'000'000);
    MemberDecoder decoder;  // one decoder for all, as for a request's members
    for (const std::uint16_t method : {unzdll::kMethodStored, unzdll::kMethodDeflated}) {
        const std::string stored = method == unzdll::kMethodStored ? content : RawDeflate(content);
        Member member = Declared(method, content);
        member.compressedSize = stored.size();
        const Decoded decoded = Decode(decoder, stored, member);
        EXPECT_EQ(decoded.code, std::nullopt) << "method " << method;
        // Compared inside EXPECT_TRUE so that a failure does not print three million bytes.
        EXPECT_TRUE(decoded.content == content) << "method " << method;
    }
}

TEST(MemberData, RefusesMembersThatFailTheirChecks) {
    const std::string content = MixedContent(100'000);
    const std::string deflated = RawDeflate(content);
    // Sizes and CRC start out matching the content, so a case fails for the one thing it changes.
    const auto member = [&](std::uint16_t method, auto change) {
        Member declared = Declared(method, content);
        declared.compressedSize = method == unzdll::kMethodStored ? content.size() : deflated.size();
        change(declared);
        return declared;
    };
    const auto unchanged = [](Member&) {};
    const struct {
        const char* description;
        std::string stored;
        Member member;
        UnzipErrorCode code;
    } cases[] = {
        {"stored, other CRC", content, member(unzdll::kMethodStored, [](Member& m) { m.crc32 ^= 1; }), UNZ_ERR_CHECK},
        {"deflated, other CRC", deflated, member(unzdll::kMethodDeflated, [](Member& m) { m.crc32 ^= 1; }), UNZ_ERR_CHECK},
        {"declared larger than the stream", deflated,
         member(unzdll::kMethodDeflated, [](Member& m) { m.uncompressedSize += 1; }), UNZ_ERR_CHECK},
        {"stream cut short", deflated.substr(0, deflated.size() / 2), member(unzdll::kMethodDeflated, unchanged),
         UNZ_ERR_CHECK},
        {"not a deflate stream", std::string(64, '\xFF'), member(unzdll::kMethodDeflated, unchanged), UNZ_ERR_DAMAGED},
        {"stored, sizes differ", content, member(unzdll::kMethodStored, [](Member& m) { m.uncompressedSize -= 1; }),
         UNZ_ERR_DAMAGED},
        {"method 12", deflated, member(12, unchanged), UNZ_ERR_METHOD},
        {"encrypted", deflated, member(unzdll::kMethodDeflated, [](Member& m) { m.flags = unzdll::kFlagEncrypted; }),
         UNZ_ERR_ENCRYPTED},
    };
    // The stream cut short leaves inflate in mid-stream; the next case goes through the same
    // decoder and relies on Inflate resetting it.
    MemberDecoder decoder;
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(decoder, c.stored, c.member).code, c.code) << c.description;
    }
}

// A stream that gives more than declared is a bomb: decoding stops at the
// declared size, never handing on more, however much the stream holds.
TEST(MemberData, StopsAtTheDeclaredSize) {
    const std::string content(50'000'000, '\0');
    const std::string deflated = RawDeflate(content);
    MemberDecoder decoder;
    // Zero fails on the first byte; 262144 fills one output buffer exactly, so the surplus shows
    // in a later round; 49999999 is one byte short of the content.
    for (const std::size_t declared : {0u, 1000u, 262'144u, 49'999'999u}) {
        // The CRC is that of the declared prefix, so the excess length is the sole fault.
        Member member = Declared(unzdll::kMethodDeflated, content.substr(0, declared));
        member.compressedSize = deflated.size();
        const Decoded decoded = Decode(decoder, deflated, member);
        EXPECT_EQ(decoded.code, UNZ_ERR_BOMB) << "declared " << declared;
        EXPECT_LE(decoded.content.size(), declared);
    }
}

}  // namespace
}  // namespace unzdll_test
