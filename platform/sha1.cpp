/*
 * Hashes bytes already held whole, through one Add and Finish.
 */
#include "platform/sha1.h"

namespace platform {

std::optional<Sha1Digest> Sha1Of(std::string_view bytes) {
    Sha1Hash hash;
    hash.Add(bytes);
    return hash.Finish();
}

}  // namespace platform
