// A release version of exactly three decimal parts ("1.10.0"), ordered part by part.
// The same rule reads the manifest's versions, the running application's version and the
// running system version, so a malformed one of either side makes a check unverifiable.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace quorv {

struct ReleaseVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // Parses "major.minor.patch": every part non-empty, ASCII digits only, no leading zero
    // unless the part is a lone "0", each fitting a signed 64-bit integer. Throws
    // UpdateFailure(invalidManifest) otherwise.
    static ReleaseVersion parse(std::string_view text);

    friend auto operator<=>(const ReleaseVersion&, const ReleaseVersion&) = default;
};

} // namespace quorv
