#include "QuorvCore/Catalogue/Timecode.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorv {

namespace {

// The whole number of a truncated or floored value, clamped to [0, INT64_MAX] so that times
// far beyond any media still give a text.
std::int64_t clampedCount(double whole)
{
    if (!(whole > 0))
        return 0;
    if (whole >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(whole);
}

std::string formatWholeSeconds(std::int64_t n)
{
    if (n >= 3600)
        return fmt::format("{}:{:02}:{:02}", n / 3600, (n / 60) % 60, n % 60);
    return fmt::format("{}:{:02}", n / 60, n % 60);
}

} // namespace

std::string timecode(double seconds)
{
    if (!std::isfinite(seconds))
        return "0:00";
    return formatWholeSeconds(clampedCount(std::trunc(seconds)));
}

std::string frameTimecode(double seconds)
{
    if (!std::isfinite(seconds))
        return "0:00.00";
    const std::int64_t hundredths = clampedCount(std::floor(seconds * 100));
    return formatWholeSeconds(hundredths / 100) + fmt::format(".{:02}", hundredths % 100);
}

} // namespace quorv
