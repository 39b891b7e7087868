// Error logging to the system log (syslog), under the application's identifier, with the
// message prefixed by a category such as "indexing".
#pragma once

#include <string_view>

namespace quorv {

// Thread-safe; never throws.
void logError(std::string_view category, std::string_view message) noexcept;

} // namespace quorv
