// One page of search_library: the mode and query as given, the change counter the page was
// read at, the total of the whole search, the next page's offset while there is one, and the
// clips of the page in their short form.
#pragma once

#include "QuorvCore/Agent/ClipRecord.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct SearchResponse {
    std::string mode;
    std::string query;
    std::int64_t generation = 0;
    std::int64_t total = 0;
    // Absent on the last page.
    std::optional<std::int64_t> nextOffset;
    std::int64_t indexedFrames = 0;
    std::vector<ClipRecord> results;
};

void to_json(nlohmann::json& json, const SearchResponse& response);

} // namespace quorv
