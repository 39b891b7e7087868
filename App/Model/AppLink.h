// Links of the application's own scheme, as the desktop hands them over:
//
//   quorvane://clip/<clip id>?t=<seconds>      a clip at a moment ("t" optional)
//   quorvane://shotlist/<shotlist id>          a shotlist
//
// Scheme and host are compared exactly as written (no case folding). The id is the first
// non-empty piece of the percent-decoded path cut at "/"; further pieces are ignored. The
// query is cut at "&", each item at its first "=", names and values percent-decoded ("+"
// stays a plus sign).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct AppLink {
    enum class Kind { clip, shotlist };

    Kind kind = Kind::clip;
    std::string id;
    // The value of the first query item named exactly "t"; none when there is no such item
    // or it has no "=".
    std::optional<std::string> time;

    // Nothing for another scheme or host, or a path without an id.
    static std::optional<AppLink> parse(std::string_view text);

    // The time as seconds when the whole value is a decimal number (optional sign and
    // exponent), finite, at least 0 and below `duration`.
    std::optional<double> timeWithin(double duration) const;
};

} // namespace quorv
