// A search condition as SQL: fragments over the clip aliases a (assets), j (jobs), r (roots)
// joined with " AND ", and one typed argument per "?" in the order they appear. Built only by
// Catalogue::conditions; every search path binds it, so no user text ever becomes SQL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorv {

using SearchArgument = std::variant<std::string, double, std::int64_t>;

struct SearchCondition {
    std::string text;
    std::vector<SearchArgument> arguments;

    friend bool operator==(const SearchCondition&, const SearchCondition&) = default;
};

// The query folded as quorv_fold folds, split at every Unicode white-space character
// (no-break and ideographic spaces included); runs of white space give no empty words.
std::vector<std::string> searchWords(std::string_view query);

// The LIKE pattern (escape character backslash) matching relative paths that end in "." and
// the file type, in any ASCII letter case; "%" and "_" in the type match themselves.
std::string fileTypePattern(std::string_view fileType);

} // namespace quorv
