/*
 * Splits a URL by cutting pieces off a shrinking view: scheme first, then fragment and query from
 * the back, then the authority, and what remains is the path. Pieces are copied as written,
 * without decoding or changing case. A part that may be absent stays unset, which differs from
 * present but empty.
 */
#include "QuorvCore/Support/RawURL.h"

namespace quorv {

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale as std::isalpha's does.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<RawURL> RawURL::parse(std::string_view text)
{
    RawURL url;
    const std::size_t colon = text.find(':');
    // An empty text has no colon, so the first test already keeps text[0] from being read.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0]))
        return std::nullopt;
    for (char c : text.substr(0, colon))
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    url.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    // Cut before the query because a '?' after the '#' belongs to the fragment: "a:b?c#d?e" has
    // query "c" and fragment "d?e".
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        url.hasAuthority = true;
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

        // The last '@' ends the user information, but the first colon inside it starts the
        // password: "u:p@q@h" gives user "u", password "p@q" and host "h".
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            const std::string_view userInfo = authority.substr(0, at);
            const std::size_t split = userInfo.find(':');
            url.user = std::string(userInfo.substr(0, split));
            if (split != std::string_view::npos)
                url.password = std::string(userInfo.substr(split + 1));
            authority = authority.substr(at + 1);
        }

        std::size_t portColon = std::string_view::npos;
        // Colons inside the brackets belong to the address, so a port can start only right after
        // the ']': "[::1]:8080" gives host "[::1]" and port "8080".
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            if (close + 1 < authority.size()) {
                if (authority[close + 1] != ':')
                    return std::nullopt;
                portColon = close + 1;
            }
        } else {
            portColon = authority.rfind(':');
        }
        if (portColon != std::string_view::npos) {
            const std::string_view port = authority.substr(portColon + 1);
            // An empty port passes this loop, so "h:" is accepted.
            for (char c : port)
                if (!isDigit(c))
                    return std::nullopt;
            url.port = std::string(port);
            authority = authority.substr(0, portColon);
        }
        url.host = std::string(authority);
    }
    url.path = std::string(rest);
    return url;
}

} // namespace quorv
