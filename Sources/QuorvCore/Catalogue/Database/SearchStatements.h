// Binding a search condition's typed arguments, and the page bounds every search shares.
// Internal: included only by the core's Catalogue*.cpp files.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Statement.h"
#include "QuorvCore/Catalogue/SearchCondition.h"

#include <algorithm>
#include <variant>

namespace quorv {

// The head of a count over the clip rows a condition selects; the condition follows it.
inline constexpr std::string_view kSearchCountHead =
    "SELECT COUNT(*) FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE ";

// The heads of reads of the ids, and of the ids and revisions, of the clips a condition
// selects.
inline constexpr std::string_view kSearchIDsHead =
    "SELECT a.id FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE ";
inline constexpr std::string_view kSearchRevisionsHead =
    "SELECT a.id,a.revision FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE ";

// Binds the arguments to positions 1, 2, ... and returns the next free position.
inline int bindSearchArguments(Statement& statement, const std::vector<SearchArgument>& arguments)
{
    int index = 0;
    for (const SearchArgument& argument : arguments)
        std::visit([&](const auto& value) { statement.bind(++index, value); }, argument);
    return index + 1;
}

inline std::int64_t clampedSearchLimit(std::int64_t limit)
{
    return std::clamp<std::int64_t>(limit, 1, Catalogue::kSearchPageLimit);
}

inline std::int64_t clampedSearchOffset(std::int64_t offset)
{
    return std::max<std::int64_t>(offset, 0);
}

} // namespace quorv
