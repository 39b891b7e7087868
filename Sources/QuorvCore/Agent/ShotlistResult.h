// A shotlist with its shots in position order, as get_shotlist returns it.
#pragma once

#include "QuorvCore/Records/ShotEntry.h"
#include "QuorvCore/Records/Shotlist.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace quorv {

struct ShotlistResult {
    Shotlist shotlist;
    std::vector<ShotEntry> shots;
};

void to_json(nlohmann::json& json, const ShotlistResult& result);

} // namespace quorv
