// The raw URL splitter: any text either fails to split or splits into pieces that, put back
// together, are exactly the text (nothing is normalised, nothing dropped).
#include "FuzzInput.h"

#include "QuorvCore/Support/RawURL.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = quorv::fuzz::text(data, size);
    const std::optional<quorv::RawURL> url = quorv::RawURL::parse(input);
    if (!url)
        return 0;
    std::string joined = url->scheme + ":";
    if (url->hasAuthority) {
        joined += "//";
        if (url->user)
            joined += *url->user + (url->password ? ":" + *url->password : "") + "@";
        joined += url->host;
        if (url->port)
            joined += ":" + *url->port;
    } else if (url->user || url->password || !url->host.empty() || url->port) {
        std::abort();
    }
    joined += url->path;
    if (url->query)
        joined += "?" + *url->query;
    if (url->fragment)
        joined += "#" + *url->fragment;
    if (joined != input)
        std::abort();
    return 0;
}
