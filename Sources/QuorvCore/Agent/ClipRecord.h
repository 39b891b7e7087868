// One clip as agents see it. Every clip field comes from a fresh read of the clip at the
// revision the hit was made at, so a clip that changed since a search fails with
// source_changed instead of describing another version of the file. The detailed form adds
// the stored metadata and every overview still; search pages use the short form.
#pragma once

#include "QuorvCore/Agent/FrameRecord.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Records/SearchHit.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

class Catalogue;

struct ClipRecord {
    std::string id;
    std::string name;
    std::string relativePath;
    std::string rootID;
    double duration = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string codec;
    std::int64_t bytes = 0;
    std::optional<double> captured;
    double modified = 0;
    std::string status;
    std::int64_t revision = 0;
    std::optional<MediaMetadata> metadata;
    std::vector<FrameRecord> frames;
    std::optional<FrameRecord> bestMatch;
    std::optional<float> similarity;
    std::string contactSheetURI;
    std::string openURL;

    ClipRecord() = default;
    // Throws ContentAccessError (unknownClip, sourceRemoved, sourceChanged) and, for the
    // detailed form, the errors of reading the metadata and the stills.
    ClipRecord(const SearchHit& hit, const Catalogue& catalogue, bool includeDetails);
};

// The similarity is written as the shortest text of the float ("0.3", not
// "0.30000001192092896"). Throws CodingError for a non-finite number.
void to_json(nlohmann::json& json, const ClipRecord& record);

} // namespace quorv
