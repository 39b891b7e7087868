// One named collection with its live clip count: a row of "collections" plus the computed
// column clipCount (member clips that are not soft-deleted).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace quorv {

struct LibraryCollection {
    std::string id;
    std::string name;
    std::string notes;
    double created = 0;
    std::int64_t clipCount = 0;

    friend bool operator==(const LibraryCollection&, const LibraryCollection&) = default;
};

// All five keys required; throw CodingError.
void to_json(nlohmann::json& json, const LibraryCollection& collection);
void from_json(const nlohmann::json& json, LibraryCollection& collection);

} // namespace quorv
