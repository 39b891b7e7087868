// Internet date-and-time timestamps (RFC 3339): "2024-05-01T12:00:00Z",
// "2024-05-01T14:00:00.250+02:00". Date, "T", time with seconds and a zone are all required.
#pragma once

#include <optional>
#include <string_view>

namespace quorv {

// Seconds since 1970 of the timestamp, or nothing when the text is not one. Fractional
// seconds are read when `allowFraction` is true and refused otherwise.
std::optional<double> parseISO8601Timestamp(std::string_view text, bool allowFraction);

} // namespace quorv
