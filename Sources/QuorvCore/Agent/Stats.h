// The library statistics agents read through library_stats and the resource
// "quorv://library/stats": connected folders, clip counts, preview and visual-search
// coverage, and the preparation summary.
#pragma once

#include "QuorvCore/Records/CataloguePreparation.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct Stats {
    // One connected folder.
    struct Root {
        std::string id;
        std::string name;
        std::string path;
        bool available = true;
        std::string sourceType;
        std::string connectionState;
        std::optional<double> lastSuccessfulRefresh;
        // Present exactly when the folder is not available.
        std::optional<std::string> recovery;
    };

    static constexpr const char* kRecovery =
        "Reconnect in the file manager or use Locate source in Quorvane, then refresh.";

    std::vector<Root> roots;
    std::int64_t clips = 0;
    std::int64_t ready = 0;
    std::int64_t failures = 0;
    std::int64_t unavailable = 0;
    std::int64_t inventory = 0;
    std::int64_t removed = 0;
    std::int64_t generation = 0;
    std::int64_t visualFrames = 0;
    std::int64_t overviewFrames = 0;
    std::string visualModel;
    bool modelAvailable = false;
    CataloguePreparation preparation;
};

// Throw CodingError for a non-finite refresh time.
void to_json(nlohmann::json& json, const Stats::Root& root);
void to_json(nlohmann::json& json, const Stats& stats);

} // namespace quorv
