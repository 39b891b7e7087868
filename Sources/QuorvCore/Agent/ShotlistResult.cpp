/*
 * Writes a shotlist and its shots as one JSON object, leaving each part to its own conversion.
 */
#include "QuorvCore/Agent/ShotlistResult.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const ShotlistResult& result)
{
    nlohmann::json object;
    object["shotlist"] = result.shotlist;
    object["shots"] = result.shots;
    json = std::move(object);
}

} // namespace quorv
