/*
 * Holds SHA-1 to known digests, then checks that the way the input is cut into pieces does not
 * change the result.
 */
#include "platform/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// High half of each byte first: 0xA5 gives "a5". A missing digest becomes a text that no expected
// digest equals.
std::string Hex(const std::optional<platform::Sha1Digest>& digest) {
    if (!digest) return "no digest";
    std::string hex;
    for (uint8_t byte : *digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 0xF];
    }
    return hex;
}

// The 56-byte case leaves no room in its 64-byte block for SHA-1's padding and length, so a second
// block follows.
TEST(Sha1, KnownDigests) {
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string("\0\xFF\x80", 3), "e4bc8a01806054986edd720593bc12f760eca5b9"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(platform::Sha1Of(c.bytes)), c.digest) << c.bytes.size() << " bytes";
}

TEST(Sha1, PiecesGiveTheDigestOfTheWhole) {
    const std::string whole(200003, 'q');
    // The sizes lie around SHA-1's 64-byte block. With pieces of 64, the last one holds just 3
    // bytes.
    for (size_t pieceSize : {1u, 63u, 64u, 65u, 4096u}) {
        platform::Sha1Hash hash;
        for (size_t at = 0; at < whole.size(); at += pieceSize) hash.Add(std::string_view(whole).substr(at, pieceSize));
        EXPECT_EQ(Hex(hash.Finish()), Hex(platform::Sha1Of(whole))) << pieceSize;
    }
}

}  // namespace
