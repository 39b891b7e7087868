/*
 * Encodes bytes as base64 through OpenSSL.
 */
#include "QuorvCore/Support/Base64.h"

#include <openssl/evp.h>

namespace quorv {

std::string base64Encode(std::string_view bytes)
{
    // Four characters per started group of three bytes: 5 bytes give 4 * (7 / 3) = 8. OpenSSL's
    // closing NUL lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty())
        return text;
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

} // namespace quorv
