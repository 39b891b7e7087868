/*
 * Turns the library statistics into the JSON object that agents receive. Assigning the vector of
 * roots to a member makes nlohmann::json find the Root overload by argument-dependent lookup and
 * call it once per folder.
 */
#include "QuorvCore/Agent/Stats.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const Stats::Root& root)
{
    // Members are gathered in a local object and moved out at the end, so an exception on the way,
    // such as one for a non-finite refresh time, leaves the caller's value as it was.
    nlohmann::json object;
    object["id"] = root.id;
    object["name"] = root.name;
    object["path"] = root.path;
    object["available"] = root.available;
    object["sourceType"] = root.sourceType;
    object["connectionState"] = root.connectionState;
    putOptional(object, "lastSuccessfulRefresh", root.lastSuccessfulRefresh);
    putOptional(object, "recovery", root.recovery);
    json = std::move(object);
}

void to_json(nlohmann::json& json, const Stats& stats)
{
    nlohmann::json object;
    object["roots"] = stats.roots;
    object["clips"] = stats.clips;
    object["ready"] = stats.ready;
    object["failures"] = stats.failures;
    object["unavailable"] = stats.unavailable;
    object["inventory"] = stats.inventory;
    object["removed"] = stats.removed;
    object["generation"] = stats.generation;
    object["visualFrames"] = stats.visualFrames;
    object["overviewFrames"] = stats.overviewFrames;
    object["visualModel"] = stats.visualModel;
    object["modelAvailable"] = stats.modelAvailable;
    object["preparation"] = stats.preparation;
    json = std::move(object);
}

} // namespace quorv
