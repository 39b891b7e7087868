/*
 * Decides whether an origin names this server itself, by parsing the text and checking its parts
 * one by one.
 */
#include "QuorvCore/Agent/OriginRule.h"

#include "QuorvCore/Support/RawURL.h"

#include <string>

namespace quorv {

bool isOwnOrigin(std::string_view origin, int serverPort)
{
    const auto url = RawURL::parse(origin);
    // The port is compared as text, so an origin without a port fails.
    return url && url->scheme == "http" && url->hasAuthority && (url->host == "127.0.0.1" || url->host == "localhost")
        && url->port == std::to_string(serverPort) && !url->user && !url->password && !url->query && !url->fragment
        && (url->path.empty() || url->path == "/");
}

} // namespace quorv
