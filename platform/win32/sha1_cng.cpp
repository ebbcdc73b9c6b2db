// windows.h, as the rest of the Windows side includes it.
#include "platform/types.h"

#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "platform/sha1.h"

namespace platform {

// One failed step spoils the hash: Finish then gives nothing.
struct Sha1Hash::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool failed = false;

    void Check(NTSTATUS status) {
        if (!BCRYPT_SUCCESS(status)) failed = true;
    }
};

Sha1Hash::Sha1Hash() : m_state(std::make_unique<State>()) {
    m_state->Check(BCryptOpenAlgorithmProvider(&m_state->algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0));
    if (m_state->failed) return;
    // With no object buffer given, CNG keeps the hash object itself.
    m_state->Check(BCryptCreateHash(m_state->algorithm, &m_state->hash, nullptr, 0, nullptr, 0, 0));
}

Sha1Hash::~Sha1Hash() {
    if (m_state->hash) BCryptDestroyHash(m_state->hash);
    if (m_state->algorithm) BCryptCloseAlgorithmProvider(m_state->algorithm, 0);
}

void Sha1Hash::Add(std::string_view bytes) {
    // CNG counts bytes in a ULONG.
    constexpr size_t kLargestPiece = std::numeric_limits<ULONG>::max();
    while (!m_state->failed && !bytes.empty()) {
        size_t piece = std::min(bytes.size(), kLargestPiece);
        auto* start = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        m_state->Check(BCryptHashData(m_state->hash, start, static_cast<ULONG>(piece), 0));
        bytes.remove_prefix(piece);
    }
}

std::optional<Sha1Digest> Sha1Hash::Finish() {
    Sha1Digest digest;
    if (!m_state->failed)
        m_state->Check(BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (m_state->failed) return std::nullopt;
    return digest;
}

}  // namespace platform
