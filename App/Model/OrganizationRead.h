// What a refresh of the organisation data reads on the catalogue worker, in the order the
// views' fields are assigned: collections, memberships, shotlists, the shots of each (with
// each distinct clip they name, checked for its unavailability reason), then the sample
// stills of each recent clip. A failed read leaves the later fields unread and names the
// error.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quorv {

// A shot's clip as the catalogue gave it, or the description of why it could not.
using ShotClip = std::variant<Clip, std::string>;

struct OrganizationRead {
    std::optional<std::vector<LibraryCollection>> collections;
    std::optional<std::map<std::string, std::set<std::string>>> memberships;
    std::optional<std::vector<Shotlist>> shotlists;
    std::optional<std::map<std::string, std::vector<ShotEntry>>> shots;
    std::map<std::string, ShotClip> shotClips;
    std::optional<std::map<std::string, std::vector<PreviewFrame>>> recentFrames;
    std::optional<std::string> error;
};

OrganizationRead readOrganization(const Catalogue& catalogue, const std::vector<Clip>& recentClips);

} // namespace quorv
