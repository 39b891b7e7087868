// What the catalogue remembers of one discovery idea: whether the user dismissed it and the
// shotlist it was saved as. An idea never dismissed or saved has the default state.
#pragma once

#include <optional>
#include <string>

namespace quorv {

struct DiscoveryState {
    bool dismissed = false;
    // Cleared by the database when the user deletes that shotlist.
    std::optional<std::string> shotlistID;

    friend bool operator==(const DiscoveryState&, const DiscoveryState&) = default;
};

} // namespace quorv
