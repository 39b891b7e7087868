// A URL split into its components exactly as written: nothing is normalised (the scheme
// keeps its letter case, "127.1" stays "127.1", dot segments stay, ":08090" stays "08090").
// Used wherever a URL's text must be compared as given; curl_url() normalises and suits
// only comparisons where normalising is wanted.
//
//   scheme ":" [ "//" [ user [ ":" password ] "@" ] host [ ":" port ] ] path [ "?" query ] [ "#" fragment ]
//
// An IPv6 host keeps its brackets ("[::1]").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct RawURL {
    std::string scheme;
    bool hasAuthority = false; // "//" followed the scheme
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string host;
    std::optional<std::string> port; // digits as written, without the colon; empty when ":" had nothing after it
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Splits the text; nothing when it has no scheme ("letter *(letter / digit / + / - / .)" then ":"),
    // or when the authority is malformed (an unclosed "[", or a port that is not all digits).
    static std::optional<RawURL> parse(std::string_view text);
};

} // namespace quorv
