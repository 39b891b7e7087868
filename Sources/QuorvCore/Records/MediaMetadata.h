// The technical and embedded metadata of one clip revision, stored as JSON in the column
// "json" of the clip's details row. Reading that JSON requires every key but "captured";
// writing refuses non-finite numbers.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

// One labelled value of the expanded metadata, grouped by section ("Video", "Duration").
struct MetadataField {
    std::string section;
    std::string label;
    std::string value;

    // Section, ":" and label, unescaped; rows with the same section and label share it.
    std::string id() const { return section + ":" + label; }

    friend bool operator==(const MetadataField&, const MetadataField&) = default;
};

struct MediaMetadata {
    double duration = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string codec;
    std::optional<double> captured;
    // Expanded metadata rows in the order they were produced.
    std::vector<MetadataField> fields;
    double frameRate = 0;
    double bitRate = 0;
    std::int64_t audioChannels = 0;

    friend bool operator==(const MediaMetadata&, const MediaMetadata&) = default;
};

// Throw CodingError for a missing or mistyped key, or a non-finite number.
void to_json(nlohmann::json& json, const MetadataField& field);
void from_json(const nlohmann::json& json, MetadataField& field);
void to_json(nlohmann::json& json, const MediaMetadata& metadata);
void from_json(const nlohmann::json& json, MediaMetadata& metadata);

} // namespace quorv
