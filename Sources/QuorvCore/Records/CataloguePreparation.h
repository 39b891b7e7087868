// The preparation summary agents see: whether a scan is open, the queue's counts and the
// sources whose latest scan was incomplete.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quorv {

struct CataloguePreparation {
    bool scanning = false;
    // Clips not removed whose job is in that state.
    std::int64_t pending = 0;
    std::int64_t running = 0;
    std::int64_t failed = 0;
    // Ids of the roots whose most recent scan did not list the whole folder.
    std::vector<std::string> incompleteSources;

    friend bool operator==(const CataloguePreparation&, const CataloguePreparation&) = default;
};

// All keys required; throw CodingError.
void to_json(nlohmann::json& json, const CataloguePreparation& preparation);
void from_json(const nlohmann::json& json, CataloguePreparation& preparation);

} // namespace quorv
