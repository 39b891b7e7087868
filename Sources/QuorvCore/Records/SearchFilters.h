// The optional restrictions of a search, produced by the filter panel, the sidebar and the
// agents' arguments. Default-constructed it is the empty filter; an absent field imposes
// nothing, and equality tells whether any filter is set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorv {

struct SearchFilters {
    std::optional<std::string> rootID;
    std::optional<std::string> collectionID;
    // true: favourites only; false imposes nothing.
    std::optional<bool> favoritesOnly;
    // A root-relative folder: clips in it or below; empty imposes nothing.
    std::optional<std::string> directory;
    // Compared without regard to case.
    std::optional<std::string> codec;
    // File-name extension without its dot, compared without regard to case.
    std::optional<std::string> fileType;
    // "portrait", "landscape" or "square"; other text imposes nothing.
    std::optional<std::string> orientation;
    // A clip status word, or "issues" for missing or failed clips.
    std::optional<std::string> status;
    // Inclusive bounds in seconds.
    std::optional<double> minimumDuration;
    std::optional<double> maximumDuration;
    // Smallest longer side in pixels, inclusive.
    std::optional<std::int64_t> minimumLongEdge;
    // Inclusive bounds in seconds since 1970 on the capture time, else the modification time.
    std::optional<double> dateFrom;
    std::optional<double> dateTo;

    friend bool operator==(const SearchFilters&, const SearchFilters&) = default;
};

} // namespace quorv
