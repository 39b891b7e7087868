/*
 * Connects to syslog on the first message, then writes each message at error level.
 */
#include "QuorvCore/Support/SystemLog.h"

#include <mutex>
#include <syslog.h>

namespace quorv {

namespace {
constexpr const char* kLogIdentifier = "com.tarsewicksolutions.quorvane";
}

void logError(std::string_view category, std::string_view message) noexcept
{
    static std::once_flag opened;
    std::call_once(opened, [] { openlog(kLogIdentifier, LOG_PID, LOG_USER); });
    // A string_view need not end in a null character, so the precisions bound what is read.
    syslog(LOG_ERR, "[%.*s] %.*s", static_cast<int>(category.size()), category.data(),
           static_cast<int>(message.size()), message.data());
}

} // namespace quorv
