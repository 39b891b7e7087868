// One agent-requested job as the registry keeps it: a refresh of the whole library or the
// inspection of a time range of one clip, with its state, the counts and warnings of a
// refresh and the stills of a range. A plain value; agents are sent their own record form.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct LibraryJob {
    std::string id;
    // "refresh" or "range".
    std::string kind;
    // "running", "completed", "failed" or "cancelled".
    std::string state = "running";
    // Why the job failed or was cancelled by an error.
    std::optional<std::string> message;
    // Range jobs: the clip and its revision when the job was asked for, and the range in seconds.
    std::optional<std::string> clipID;
    std::optional<std::int64_t> revision;
    std::optional<double> start;
    std::optional<double> end;
    // Range jobs once completed: the 24 stills.
    std::vector<PreviewFrame> frames;
    // Refresh jobs: ready and total clips and the warnings of the latest progress report.
    std::int64_t progress = 0;
    std::int64_t total = 0;
    std::vector<std::string> warnings;
    // Refresh jobs once completed: what the refresh changed.
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
    std::int64_t renamed = 0;

    friend bool operator==(const LibraryJob&, const LibraryJob&) = default;
};

// One key per field; the five optional ones are left out when absent and may be missing.
// Throw CodingError for a missing or mistyped key or a non-finite number.
void to_json(nlohmann::json& json, const LibraryJob& job);
void from_json(const nlohmann::json& json, LibraryJob& job);

} // namespace quorv
