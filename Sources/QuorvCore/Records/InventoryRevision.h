// One clip's revision, path and removal flag, compared before and after an agent refresh.
#pragma once

#include <cstdint>
#include <string>

namespace quorv {

struct InventoryRevision {
    std::int64_t revision = 0;
    // The clip's path inside its root.
    std::string path;
    bool removed = false;

    friend bool operator==(const InventoryRevision&, const InventoryRevision&) = default;
};

} // namespace quorv
