// One update check: fetch the release manifest from the configured location, refuse
// anything that does not come straight from there, validate it, and compare the release
// with the running application and system. Holds no state between checks; build one per
// check.
#pragma once

#include "QuorvCore/Updates/ReleaseConfiguration.h"
#include "QuorvCore/Updates/UpdateResult.h"
#include "QuorvCore/Updates/UpdateTransport.h"

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string_view>

namespace quorv {

class UpdateService {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{20'000};
    static constexpr const char* kUserAgent = "Quorvane-Update-Check/1.0";

    // Without a transport the check goes over CurlUpdateTransport with its defaults.
    explicit UpdateService(ReleaseConfiguration configuration, UpdateTransport transport = {},
                           std::chrono::milliseconds requestTimeout = kRequestTimeout);

    const ReleaseConfiguration& configuration() const { return configuration_; }

    // Blocks on the calling thread while the manifest is fetched. `systemVersion` is the
    // running system version in three parts (runningSystemVersion()). Throws UpdateFailure
    // for its own checks; the transport's errors (UpdateTransportError, Cancelled) pass
    // through unchanged.
    UpdateResult check(std::string_view currentVersion, std::int64_t currentBuild, std::string_view systemVersion,
                       std::stop_token token = {}) const;

private:
    ReleaseConfiguration configuration_;
    UpdateTransport transport_;
    std::chrono::milliseconds requestTimeout_;
};

} // namespace quorv
