#include "QuorvCore/Support/JSONWriter.h"

#include <algorithm>

namespace quorv {

std::string writeJSON(const nlohmann::json& value)
{
    // In JSON text a slash can only stand inside a string, and no escape sequence contains
    // one, so escaping every slash of the output is exact. Replies run to tens of megabytes:
    // the text is widened in place, back to front, rather than copied.
    std::string text = value.dump();
    const auto slashes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
    std::size_t from = text.size();
    text.resize(text.size() + slashes);
    std::size_t to = text.size();
    while (from != to) {
        const char c = text[--from];
        text[--to] = c;
        if (c == '/')
            text[--to] = '\\';
    }
    return text;
}

} // namespace quorv
