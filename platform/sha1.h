// SHA-1 by the operating system's own library: Nettle on Linux, CNG on
// Windows. Fed in pieces, so that a large file need not be held whole.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

using Sha1Digest = std::array<std::uint8_t, 20>;

class Sha1Hash {
public:
    Sha1Hash();
    ~Sha1Hash();
    Sha1Hash(const Sha1Hash&) = delete;
    Sha1Hash& operator=(const Sha1Hash&) = delete;

    void Add(std::string_view bytes);
    // The digest of all bytes added; called once, last. Nothing when the
    // system's library failed at any step.
    std::optional<Sha1Digest> Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

std::optional<Sha1Digest> Sha1Of(std::string_view bytes);

}  // namespace platform
