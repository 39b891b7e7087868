#include "QuorvCore/Catalogue/ProposalFingerprint.h"

#include <nlohmann/json.hpp>

namespace quorv {

std::string proposalJSON(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots)
{
    // nlohmann::json objects keep their members in a std::map, so keys come out sorted.
    nlohmann::json proposal;
    proposal["title"] = std::string(cleanedTitle);
    proposal["shots"] = shots;
    return proposal.dump();
}

std::string proposalFingerprint(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots)
{
    return sha256Hex(proposalJSON(cleanedTitle, shots));
}

} // namespace quorv
