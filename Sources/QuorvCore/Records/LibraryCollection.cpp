/*
 * Converts a collection to and from a JSON object with the same five keys in both directions, so a
 * key renamed on one side must be renamed on the other.
 */
#include "QuorvCore/Records/LibraryCollection.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const LibraryCollection& collection)
{
    nlohmann::json object;
    object["id"] = collection.id;
    object["name"] = collection.name;
    object["notes"] = collection.notes;
    // A throw here leaves the caller's json untouched, because only the finished object is moved
    // into it.
    object["created"] = finiteNumber("created", collection.created);
    object["clipCount"] = collection.clipCount;
    json = std::move(object);
}

void from_json(const nlohmann::json& json, LibraryCollection& collection)
{
    collection.id = requiredField<std::string>(json, "id");
    collection.name = requiredField<std::string>(json, "name");
    collection.notes = requiredField<std::string>(json, "notes");
    collection.created = requiredField<double>(json, "created");
    // Taken from the JSON as it stands, not recounted.
    collection.clipCount = requiredField<std::int64_t>(json, "clipCount");
}

} // namespace quorv
