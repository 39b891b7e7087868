// One shotlist: a row of the table "shotlists".
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace quorv {

struct Shotlist {
    std::string id;
    std::string title;
    std::optional<std::string> collectionID;
    std::string notes;
    // "Original", "Vertical (9:16)", "Landscape (16:9)" or "Square (1:1)".
    std::string orientation = "Original";
    double created = 0;
    // Time of the last change.
    double updated = 0;

    friend bool operator==(const Shotlist&, const Shotlist&) = default;
};

// collectionID is left out when absent; throw CodingError.
void to_json(nlohmann::json& json, const Shotlist& shotlist);
void from_json(const nlohmann::json& json, Shotlist& shotlist);

} // namespace quorv
