/*
 * Turns the collection and shotlist tools into catalogue calls and wraps the answers as JSON
 * without images. createShotlist converts the whole list of proposed shots before it saves, so one
 * incomplete shot stops the proposal before anything is written. The other tools only read.
 */
#include "QuorvCore/Agent/OrganisationTools.h"

#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/ShotlistResult.h"
#include "QuorvCore/Agent/ToolArguments.h"
#include "QuorvCore/Catalogue/Catalogue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace quorv::QuorvMCP {

namespace {

ProposedShot proposedShot(const nlohmann::json& element)
{
    const std::optional<std::string> clipID = stringArgument(element, "clip_id");
    const std::optional<std::int64_t> revision = integerArgument(element, "revision");
    const std::optional<double> start = numberArgument(element, "start");
    const std::optional<double> duration = numberArgument(element, "duration");
    if (!element.is_object() || !clipID || !revision || !start || !duration)
        throw MCPError(MCPError::Kind::invalidParams, "Invalid shot");
    // Only the notes may be absent, and then become empty text. The dereferences rely on the check
    // above having refused a shot that lacks one of the other four members.
    return {*clipID, *revision, *start, *duration, stringArgument(element, "notes").value_or("")};
}

} // namespace

ToolOutput listCollections(const Catalogue& catalogue)
{
    // The outer braces build the ToolOutput, the inner ones the JSON object with its one member;
    // the empty pair at the end is the image list.
    return {{{"items", catalogue.collections()}}, {}};
}

ToolOutput listShotlists(const Catalogue& catalogue)
{
    return {{{"items", catalogue.shotlists()}}, {}};
}

ToolOutput shotlist(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    // A missing "shotlist_id" skips the loop and ends in the same error as an unknown one.
    if (const std::optional<std::string> shotlistID = stringArgument(arguments, "shotlist_id"))
        for (Shotlist& candidate : catalogue.shotlists())
            if (candidate.id == *shotlistID) {
                // The members are initialised from left to right, so candidate has already been
                // moved from when shots() runs. The lookup must therefore use shotlistID and not
                // candidate.id.
                ShotlistResult result{std::move(candidate), catalogue.shots(*shotlistID)};
                return {nlohmann::json(result), {}};
            }
    throw MCPError(MCPError::Kind::invalidParams, "Unknown shotlist_id");
}

ToolOutput createShotlist(Catalogue& catalogue, const nlohmann::json& arguments)
{
    std::vector<ProposedShot> shots;
    if (const nlohmann::json* list = listArgument(arguments, "shots"))
        for (const nlohmann::json& element : *list)
            shots.push_back(proposedShot(element));
    const std::string title = stringArgument(arguments, "title").value_or("");
    const std::string key = stringArgument(arguments, "idempotency_key").value_or("");
    // A missing list, title or key is not refused here: the catalogue then receives an empty
    // vector or empty text.
    const std::string id = catalogue.saveProposedShotlist(title, shots, key);
    return {{{"shotlist_id", id}, {"open_url", shotlistOpenURL(id)}}, {}};
}

} // namespace quorv::QuorvMCP
