// URL rules shared by the release configuration and the manifest. They read the URL text
// as written (RawURL), so "HTTPS://" is not "https://" and ":0443" is still an explicit port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv::release_url {

// An absolute URL: a scheme, a well-formed authority if any, and no space or control
// character anywhere (never allowed unescaped in a URL).
bool parses(std::string_view text);

// Present, scheme exactly "https", a non-empty host, no user name, no password, no
// fragment. Query and port are not examined.
bool isPublicHTTPS(const std::optional<std::string>& text);

// Same host ignoring ASCII letter case, and the same explicit port: both absent, or both
// written and numerically equal (":443" written in one URL and left out in the other differ).
bool sameHostAndPort(std::string_view a, std::string_view b);

} // namespace quorv::release_url
