// One shot of a shotlist an agent proposes: a range of a clip revision with a note.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace quorv {

struct ProposedShot {
    std::string clipID;
    // The clip revision the agent saw.
    std::int64_t revision = 0;
    // Start in the clip and length, in seconds.
    double start = 0;
    double duration = 0;
    std::string notes;

    friend bool operator==(const ProposedShot&, const ProposedShot&) = default;
};

// All five keys required; throw CodingError (also for a non-finite start or duration).
void to_json(nlohmann::json& json, const ProposedShot& shot);
void from_json(const nlohmann::json& json, ProposedShot& shot);

} // namespace quorv
