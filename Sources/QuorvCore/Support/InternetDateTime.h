// The internet date-time form of RFC 3339: "2024-05-01T12:34:56Z",
// "2024-05-01T14:34:56.250+02:00". Date, "T", time with seconds and a zone are all required;
// each caller chooses which of the looser forms it also accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct InternetDateTimeForms {
    // Fractional seconds after the seconds ("12:34:56.250").
    bool fractionalSeconds = false;
    // A zone offset without its colon ("+0200"), as phones write it.
    bool compactOffset = false;
};

// Seconds since 1970 for a text of the form YYYY-MM-DDTHH:MM:SS, then the fraction where
// allowed, then "Z" or an offset "+HH:MM" (or "+HHMM" where allowed); nothing when the text
// has another form (a missing zone, a day that does not exist, trailing text, ...).
std::optional<double> parseInternetDateTime(std::string_view text, InternetDateTimeForms forms);

// The UTC text of a time, seconds truncated toward the past: "2024-05-01T12:34:56Z".
std::string formatInternetDateTime(double secondsSince1970);

} // namespace quorv
