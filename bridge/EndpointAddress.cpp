/*
 * Splits the text with RawURL and accepts it only when each part matches the single allowed form,
 * so a missing port or an added query is enough to refuse it.
 */
#include "bridge/EndpointAddress.h"

#include "QuorvCore/Support/RawURL.h"

namespace quorv {

namespace {

bool isPlainPort(const std::string& digits)
{
    // RawURL has already checked that the text is all digits.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0')
        return false;
    // At most five digits remain, so stoi cannot overflow; 99999 converts and then fails the
    // range.
    const int port = std::stoi(digits);
    return port >= 1024 && port <= 65535;
}

} // namespace

bool isAcceptedEndpoint(std::string_view text)
{
    const auto url = RawURL::parse(text);
    return url && url->hasAuthority
        && url->scheme == "http"
        && url->host == "127.0.0.1"
        && url->path == "/mcp"
        && !url->query && !url->fragment && !url->user && !url->password
        && url->port && isPlainPort(*url->port);
}

} // namespace quorv
