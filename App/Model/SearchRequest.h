// The inputs of one library search, captured when it was asked for, so that it answers the
// state of that moment even when the fields change before it runs.
#pragma once

#include "QuorvCore/Records/SearchFilters.h"

#include <cstdint>
#include <string>

namespace quorv {

struct SearchRequest {
    std::string query;
    bool visual = false;
    SearchFilters filters;
    bool newestFirst = false;
    std::int64_t limit = 100;
};

} // namespace quorv
