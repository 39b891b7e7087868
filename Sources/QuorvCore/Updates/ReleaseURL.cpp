/*
 * Applies the URL rules by splitting the text with RawURL and comparing the pieces as written.
 * isPublicHTTPS builds on parses, while sameHostAndPort splits both of its arguments itself and
 * answers false if either fails.
 */
#include "QuorvCore/Updates/ReleaseURL.h"

#include "QuorvCore/Support/ASCIIText.h"
#include "QuorvCore/Support/RawURL.h"

#include <algorithm>

namespace quorv::release_url {

namespace {

// The port's digits without leading zeros ("0443" and "443" name the same port); nothing
// when no port is written (a bare ":" included).
std::optional<std::string> explicitPort(const RawURL& url)
{
    if (!url.port || url.port->empty())
        return std::nullopt;
    // "0443" becomes "443"; a port of zeros only, such as "000", has no other digit to start from
    // and becomes "0".
    const std::size_t first = url.port->find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : url.port->substr(first);
}

} // namespace

bool parses(std::string_view text)
{
    // Taking each byte as unsigned matters: as a signed char, a byte of 0x80 or above would be
    // negative and count as a control character.
    const bool clean = std::none_of(text.begin(), text.end(),
                                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    return clean && RawURL::parse(text).has_value();
}

bool isPublicHTTPS(const std::optional<std::string>& text)
{
    if (!text || !parses(*text))
        return false;
    const RawURL url = *RawURL::parse(*text);
    return url.scheme == "https" && url.hasAuthority && !url.host.empty() && !url.user && !url.password
        && !url.fragment;
}

bool sameHostAndPort(std::string_view a, std::string_view b)
{
    const auto first = RawURL::parse(a);
    const auto second = RawURL::parse(b);
    return first && second && asciiLowercased(first->host) == asciiLowercased(second->host)
        && explicitPort(*first) == explicitPort(*second);
}

} // namespace quorv::release_url
