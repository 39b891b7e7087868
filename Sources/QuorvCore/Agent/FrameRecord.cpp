/*
 * Converts a stored still to the agent's form and then to JSON. Both the seconds and the timecode
 * come from the actual time, so they describe the same picture, and the presence of a job id alone
 * decides which address form is used.
 */
#include "QuorvCore/Agent/FrameRecord.h"

#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Catalogue/Timecode.h"
#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

FrameRecord::FrameRecord(const PreviewFrame& frame, const std::optional<std::string>& jobID)
    : id(frame.id)
    , requested(frame.requested)
    , seconds(frame.actual)
    , timecode(frameTimecode(frame.actual))
    , uri(jobID ? QuorvMCP::jobFrameURI(*jobID, frame.id) : QuorvMCP::clipFrameURI(frame.assetID, frame.id))
{
}

void to_json(nlohmann::json& json, const FrameRecord& frame)
{
    nlohmann::json object;
    object["id"] = frame.id;
    object["requested"] = finiteNumber("requested", frame.requested);
    object["seconds"] = finiteNumber("seconds", frame.seconds);
    object["timecode"] = frame.timecode;
    object["uri"] = frame.uri;
    // Replaces the caller's value only after both times have passed finiteNumber.
    json = std::move(object);
}

} // namespace quorv
