/*
 * Converts a shotlist's own row to and from JSON; its shots are not part of the object and have to
 * be carried separately.
 */
#include "QuorvCore/Records/Shotlist.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const Shotlist& shotlist)
{
    nlohmann::json object;
    object["id"] = shotlist.id;
    object["title"] = shotlist.title;
    object["notes"] = shotlist.notes;
    object["orientation"] = shotlist.orientation;
    object["created"] = finiteNumber("created", shotlist.created);
    object["updated"] = finiteNumber("updated", shotlist.updated);
    // A shotlist outside any collection has no such key, which differs from an empty id.
    putOptional(object, "collectionID", shotlist.collectionID);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, Shotlist& shotlist)
{
    shotlist.id = requiredField<std::string>(json, "id");
    shotlist.title = requiredField<std::string>(json, "title");
    shotlist.collectionID = optionalField<std::string>(json, "collectionID");
    shotlist.notes = requiredField<std::string>(json, "notes");
    // Required on reading, so a missing key throws and does not fall back on the struct's default
    // "Original".
    shotlist.orientation = requiredField<std::string>(json, "orientation");
    shotlist.created = requiredField<double>(json, "created");
    shotlist.updated = requiredField<double>(json, "updated");
}

} // namespace quorv
