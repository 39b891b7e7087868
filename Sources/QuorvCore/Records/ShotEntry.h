// One shot of a shotlist: a row of the table "shots". A shot without a clip is an open
// space for footage still to be found.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quorv {

struct ShotEntry {
    std::string id;
    std::string shotlistID;
    // Place in the shotlist's order.
    std::int64_t position = 0;
    std::optional<std::string> clipID;
    // Clip revision the shot was taken from.
    std::optional<std::int64_t> revision;
    // Start in the clip and length, in seconds.
    double start = 0;
    double duration = 0;
    // Storage-relative path of the shot's still.
    std::optional<std::string> framePath;
    std::string role;
    std::string notes;

    bool isGap() const { return !clipID.has_value(); }

    friend bool operator==(const ShotEntry&, const ShotEntry&) = default;
};

// clipID, revision and framePath are left out when absent; throw CodingError.
void to_json(nlohmann::json& json, const ShotEntry& shot);
void from_json(const nlohmann::json& json, ShotEntry& shot);

} // namespace quorv
