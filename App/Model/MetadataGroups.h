// The metadata card's sections: the stored fields regrouped under readable section names.
// Track sections name their media type by its four-character code (" · vide", " · soun",
// " · meta" become " · Video", " · Audio", " · Metadata"), and a "Format k · key" label moves
// into its own section "… · Format k" with the label "key". Groups follow the first
// appearance of each name; within a group the stored order is kept.
#pragma once

#include "QuorvCore/Records/MediaMetadata.h"

#include <set>
#include <string>
#include <vector>

namespace quorv {

struct MetadataGroup {
    std::string name;
    std::vector<MetadataField> fields;

    friend bool operator==(const MetadataGroup&, const MetadataGroup&) = default;
};

std::vector<MetadataGroup> groupMetadata(const std::vector<MetadataField>& fields);

// The names of the groups that open on appearance: neither "Embedded…", nor "…Tags", nor
// a per-format section.
std::set<std::string> summarySections(const std::vector<MetadataGroup>& groups);

} // namespace quorv
