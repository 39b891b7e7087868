/*
 * Hashes the bytes in a single OpenSSL call and spells the digest out in hex.
 */
#include "QuorvCore/Support/SHA256.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>
#include <iterator>
#include <stdexcept>

namespace quorv {

std::string sha256Hex(std::string_view bytes)
{
    // Has room for OpenSSL's largest digest; SHA-256 sets length to 32, and only those bytes are
    // read.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    std::string hex;
    hex.reserve(2 * length);
    // Small bytes keep their leading zero: 0x0a becomes "0a".
    for (unsigned int index = 0; index < length; ++index)
        fmt::format_to(std::back_inserter(hex), "{:02x}", digest[index]);
    return hex;
}

} // namespace quorv
