// The default update transport over libcurl. Per request: HTTPS only, certificates
// verified against the system's trust store, no redirect followed (a 3xx is the final
// response), no cookies, no cache, no compressed transfer (so an announced length counts
// the real bytes), proxies as the environment sets them. A status other than 200 or an
// announced length over the manifest limit ends the exchange when the headers arrive
// (UpdateFailure serverRejected); a body growing past the limit ends it as soon as it
// does (UpdateFailure invalidManifest). A triggered stop token ends it at once (Cancelled).
#pragma once

#include "QuorvCore/Updates/UpdateTransport.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorv {

class CurlUpdateTransport {
public:
    struct Options {
        // A PEM file of certificate authorities trusted instead of the system's store.
        std::optional<std::filesystem::path> certificateAuthorities;
        // Hosts reached without a proxy whatever the environment says ("*" for all), as
        // libcurl's CURLOPT_NOPROXY.
        std::optional<std::string> noProxy;
    };

    CurlUpdateTransport() = default;
    explicit CurlUpdateTransport(Options options) : options_(std::move(options)) {}

    // Thread-safe: every call uses its own connection, which is closed before it returns.
    UpdateResponse operator()(const UpdateRequest& request, std::stop_token token) const;

private:
    Options options_;
};

} // namespace quorv
