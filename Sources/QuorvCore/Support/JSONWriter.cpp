#include "QuorvCore/Support/JSONWriter.h"

#include <algorithm>
#include <cmath>

namespace quorv {

namespace {

void requireFiniteNumbers(const nlohmann::json& value)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw JSONEncodingError("A number that is not finite cannot be written as JSON.");
    if (value.is_structured())
        for (const auto& element : value)
            requireFiniteNumbers(element);
}

} // namespace

std::string writeJSON(const nlohmann::json& value, JSONLayout layout, JSONSlashes slashes)
{
    requireFiniteNumbers(value);
    std::string text = value.dump(layout == JSONLayout::pretty ? 2 : -1);
    if (slashes == JSONSlashes::plain)
        return text;
    // In JSON text a slash can only stand inside a string, and no escape sequence contains
    // one, so escaping every slash of the output is exact. Replies run to tens of megabytes:
    // the text is widened in place, back to front, rather than copied.
    const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
    std::size_t from = text.size();
    text.resize(text.size() + count);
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
