/*
 * Converts a proposed shot to and from JSON by key name alone; whether the range fits the clip is
 * not checked here.
 */
#include "QuorvCore/Records/ProposedShot.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const ProposedShot& shot)
{
    nlohmann::json object;
    object["clipID"] = shot.clipID;
    object["revision"] = shot.revision;
    // Both numbers are checked while the object is still local, so a refused shot leaves the
    // output as it was.
    object["start"] = finiteNumber("start", shot.start);
    object["duration"] = finiteNumber("duration", shot.duration);
    object["notes"] = shot.notes;
    json = std::move(object);
}

// Fields are filled one by one, so after a throw the shot may be partly overwritten and should be
// discarded.
void from_json(const nlohmann::json& json, ProposedShot& shot)
{
    shot.clipID = requiredField<std::string>(json, "clipID");
    shot.revision = requiredField<std::int64_t>(json, "revision");
    shot.start = requiredField<double>(json, "start");
    shot.duration = requiredField<double>(json, "duration");
    shot.notes = requiredField<std::string>(json, "notes");
}

} // namespace quorv
