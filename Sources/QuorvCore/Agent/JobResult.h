// An agent job as agents see it: the job's state, counts and warnings, and its stills in the
// job's own address form. The clip id and revision of a range job stay out of the record.
#pragma once

#include "QuorvCore/Agent/FrameRecord.h"
#include "QuorvCore/Indexing/LibraryJob.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct JobResult {
    std::string id;
    std::string kind;
    std::string state;
    std::optional<std::string> message;
    std::int64_t progress = 0;
    std::int64_t total = 0;
    std::vector<std::string> warnings;
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
    std::int64_t renamed = 0;
    std::optional<double> start;
    std::optional<double> end;
    std::vector<FrameRecord> frames;

    JobResult() = default;
    explicit JobResult(const LibraryJob& job);
};

// Throws CodingError for a non-finite number.
void to_json(nlohmann::json& json, const JobResult& result);

} // namespace quorv
