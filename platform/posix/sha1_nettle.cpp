/*
 * Computes SHA-1 digests with Nettle, keeping its context in a State struct defined only here.
 */
#include <nettle/sha1.h>

#include "platform/sha1.h"

namespace platform {

struct Sha1Hash::State {
    sha1_ctx context;
};

Sha1Hash::Sha1Hash() : m_state(std::make_unique<State>()) { sha1_init(&m_state->context); }

Sha1Hash::~Sha1Hash() = default;

void Sha1Hash::Add(std::string_view bytes) {
    sha1_update(&m_state->context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
}

std::optional<Sha1Digest> Sha1Hash::Finish() {
    static_assert(SHA1_DIGEST_SIZE == std::tuple_size_v<Sha1Digest>);
    Sha1Digest digest;
    // sha1_digest also resets the context, so bytes added after Finish start a new hash.
    sha1_digest(&m_state->context, digest.size(), digest.data());
    return digest;
}

}  // namespace platform
