/*
 * Supplies the version values an update check compares, with the system's brought to the three
 * parts that ReleaseVersion::parse insists on.
 */
#include "QuorvCore/Updates/VersionInfo.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <gnu/libc-version.h>

namespace quorv {

std::string applicationVersion()
{
    return QUORV_VERSION;
}

std::int64_t applicationBuild()
{
    return QUORV_BUILD;
}

std::string runningSystemVersion()
{
    return threePartVersion(gnu_get_libc_version());
}

std::string threePartVersion(std::string_view text)
{
    std::array<std::int64_t, 3> parts{};
    for (std::int64_t& part : parts) {
        const std::size_t dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        std::int64_t value = 0;
        // from_chars stops at the first non-digit, so "36-beta" gives 36; on failure or a negative
        // number the part keeps its initial 0.
        if (std::from_chars(piece.data(), piece.data() + piece.size(), value).ec == std::errc() && value >= 0)
            part = value;
        // Once the text runs out, the remaining rounds see an empty piece and leave 0, while
        // anything after a third dot is never read.
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]);
}

} // namespace quorv
