#include "QuorvCore/Catalogue/ProposalFingerprint.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <array>
#include <iterator>
#include <stdexcept>

namespace quorv {

std::string proposalJSON(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots)
{
    // nlohmann::json objects keep their members in a std::map, so keys come out sorted.
    nlohmann::json proposal;
    proposal["title"] = std::string(cleanedTitle);
    proposal["shots"] = shots;
    return proposal.dump();
}

std::string sha256Hex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int index = 0; index < length; ++index)
        fmt::format_to(std::back_inserter(hex), "{:02x}", digest[index]);
    return hex;
}

std::string proposalFingerprint(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots)
{
    return sha256Hex(proposalJSON(cleanedTitle, shots));
}

} // namespace quorv
