// The versions an update check compares: the running application's version and build,
// compiled in by the build, and the running system's version. The system version is the
// C library's (glibc) version, which is also what a manifest's "minimumMacOS" names here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorv {

// Three parts, e.g. "0.1.0".
std::string applicationVersion();

std::int64_t applicationBuild();

// The running glibc version as three parts ("2.36" gives "2.36.0").
std::string runningSystemVersion();

// The first three dot-separated numbers of a version text as decimal parts, a missing or
// non-numeric part counting as 0: "2.36" gives "2.36.0", "2.35.9000" stays as it is.
std::string threePartVersion(std::string_view text);

} // namespace quorv
