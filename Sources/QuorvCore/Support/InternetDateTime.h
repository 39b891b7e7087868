// The internet date-time form of RFC 3339 with whole seconds: "2024-05-01T12:34:56Z".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

// Seconds since 1970 for a text of the exact form YYYY-MM-DDTHH:MM:SS followed by "Z" or
// an offset "+HH:MM" / "+HHMM" (phones write the latter), or nothing when the text has
// another form (fractional seconds, a missing zone, a day that does not exist, ...).
std::optional<double> parseInternetDateTime(std::string_view text);

// The UTC text of a time, seconds truncated toward the past: "2024-05-01T12:34:56Z".
std::string formatInternetDateTime(double secondsSince1970);

} // namespace quorv
