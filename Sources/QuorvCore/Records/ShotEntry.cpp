/*
 * Converts a shot to and from JSON, keeping an open space distinct from a shot with a clip. An
 * absent clipID is written as no key and read back as an empty optional, so isGap gives the same
 * answer after a round trip.
 */
#include "QuorvCore/Records/ShotEntry.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const ShotEntry& shot)
{
    nlohmann::json object;
    object["id"] = shot.id;
    object["shotlistID"] = shot.shotlistID;
    object["position"] = shot.position;
    object["start"] = finiteNumber("start", shot.start);
    object["duration"] = finiteNumber("duration", shot.duration);
    object["role"] = shot.role;
    object["notes"] = shot.notes;
    // These go through putOptional because a plain assignment of an empty optional would not leave
    // the key out.
    putOptional(object, "clipID", shot.clipID);
    putOptional(object, "revision", shot.revision);
    putOptional(object, "framePath", shot.framePath);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, ShotEntry& shot)
{
    shot.id = requiredField<std::string>(json, "id");
    shot.shotlistID = requiredField<std::string>(json, "shotlistID");
    shot.position = requiredField<std::int64_t>(json, "position");
    shot.clipID = optionalField<std::string>(json, "clipID");
    shot.revision = optionalField<std::int64_t>(json, "revision");
    // Start and duration are required even for an open space, which has a length but no clip.
    shot.start = requiredField<double>(json, "start");
    shot.duration = requiredField<double>(json, "duration");
    shot.framePath = optionalField<std::string>(json, "framePath");
    shot.role = requiredField<std::string>(json, "role");
    shot.notes = requiredField<std::string>(json, "notes");
}

} // namespace quorv
