/*
 * Runs libcurl's global set-up behind a function-local once-flag, so later calls do nothing.
 */
#include "QuorvCore/Updates/Internal/CurlHandles.h"

#include <mutex>

namespace quorv {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace quorv
