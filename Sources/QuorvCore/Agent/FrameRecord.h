// One still as agents see it: the time asked for, the actual time of the decoded picture
// with its timecode, and the address to read the image from. A still of a range job takes
// the job's address form, so it is read back through the job, never through its clip.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace quorv {

struct FrameRecord {
    std::string id;
    double requested = 0;
    double seconds = 0;
    std::string timecode;
    std::string uri;

    FrameRecord() = default;
    explicit FrameRecord(const PreviewFrame& frame, const std::optional<std::string>& jobID = std::nullopt);

    friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

// Throws CodingError for a non-finite time.
void to_json(nlohmann::json& json, const FrameRecord& frame);

} // namespace quorv
