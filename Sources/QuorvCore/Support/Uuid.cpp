#include "QuorvCore/Support/Uuid.h"

#include <openssl/rand.h>
#include <uuid/uuid.h>

#include <stdexcept>

namespace quorv {

std::string makeUUID()
{
    // OpenSSL's generator runs in the process (seeded from the kernel, and again in a forked
    // child); libuuid's random UUIDs ask the kernel on every call, a system call for each
    // clip and job a scan adds.
    uuid_t bytes;
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a new identifier");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

} // namespace quorv
