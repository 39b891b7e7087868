/*
 * Writes a search page as a JSON object. It is built aside and moved into the target last, so a
 * conversion that throws leaves the target as it was.
 */
#include "QuorvCore/Agent/SearchResponse.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const SearchResponse& response)
{
    nlohmann::json object;
    object["mode"] = response.mode;
    object["query"] = response.query;
    object["generation"] = response.generation;
    object["total"] = response.total;
    putOptional(object, "nextOffset", response.nextOffset);
    object["indexedFrames"] = response.indexedFrames;
    object["results"] = response.results;
    json = std::move(object);
}

} // namespace quorv
