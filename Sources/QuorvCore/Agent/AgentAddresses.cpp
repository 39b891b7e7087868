#include "QuorvCore/Agent/AgentAddresses.h"

#include "QuorvCore/Support/JSONWriter.h"

#include <nlohmann/json.hpp>

namespace quorv::QuorvMCP {

std::string secondsText(double seconds)
{
    // nlohmann's number writer gives the shortest round-trip digits with ".0" on whole
    // numbers and exponents below 1e-4; std::to_chars would write "61" and "1e+05".
    return writeJSON(nlohmann::json(seconds));
}

std::string clipOpenURL(std::string_view clipID, double seconds)
{
    return "quorvane://clip/" + std::string(clipID) + "?t=" + secondsText(seconds);
}

std::string shotlistOpenURL(std::string_view shotlistID)
{
    return "quorvane://shotlist/" + std::string(shotlistID);
}

std::string contactSheetURI(std::string_view clipID)
{
    return "quorv://clip/" + std::string(clipID) + "/contact-sheet";
}

std::string clipFrameURI(std::string_view clipID, std::string_view frameID)
{
    return "quorv://clip/" + std::string(clipID) + "/frame/" + std::string(frameID);
}

std::string jobFrameURI(std::string_view jobID, std::string_view frameID)
{
    return "quorv://job/" + std::string(jobID) + "/frame/" + std::string(frameID);
}

} // namespace quorv::QuorvMCP
