/*
 * Converts clip metadata and its labelled rows to and from JSON. The metadata functions hand the
 * row list to the JSON library, which calls the MetadataField pair for each row, so a bad row
 * fails the whole read. Both directions must keep the same key names, since the written text is
 * what is read later.
 */
#include "QuorvCore/Records/MediaMetadata.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const MetadataField& field)
{
    // Three pairs that each begin with a string make the JSON library build an object, not an
    // array.
    json = {{"section", field.section}, {"label", field.label}, {"value", field.value}};
}

void from_json(const nlohmann::json& json, MetadataField& field)
{
    field.section = requiredField<std::string>(json, "section");
    field.label = requiredField<std::string>(json, "label");
    field.value = requiredField<std::string>(json, "value");
}

void to_json(nlohmann::json& json, const MediaMetadata& metadata)
{
    nlohmann::json object;
    object["duration"] = finiteNumber("duration", metadata.duration);
    object["width"] = metadata.width;
    object["height"] = metadata.height;
    object["codec"] = metadata.codec;
    // Row order is kept, and an empty list is written as an empty array, so the required key is
    // still there on reading.
    object["fields"] = metadata.fields;
    object["frameRate"] = finiteNumber("frameRate", metadata.frameRate);
    object["bitRate"] = finiteNumber("bitRate", metadata.bitRate);
    object["audioChannels"] = metadata.audioChannels;
    putOptional(object, "captured", metadata.captured);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, MediaMetadata& metadata)
{
    metadata.duration = requiredField<double>(json, "duration");
    metadata.width = requiredField<std::int64_t>(json, "width");
    metadata.height = requiredField<std::int64_t>(json, "height");
    metadata.codec = requiredField<std::string>(json, "codec");
    // The one field that may be absent; it then stays distinct from a capture time of 0.
    metadata.captured = optionalField<double>(json, "captured");
    metadata.fields = requiredField<std::vector<MetadataField>>(json, "fields");
    metadata.frameRate = requiredField<double>(json, "frameRate");
    metadata.bitRate = requiredField<double>(json, "bitRate");
    metadata.audioChannels = requiredField<std::int64_t>(json, "audioChannels");
}

} // namespace quorv
