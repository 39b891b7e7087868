/*
 * Splits a link into a kind, an id and an optional time, and later checks that time against a
 * clip's length. parse keeps the time as raw text, so a malformed one doesn't reject the link;
 * timeWithin reads it once the caller has a duration.
 */
#include "App/Model/AppLink.h"

#include "QuorvCore/Support/RawURL.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <vector>

namespace quorv {

namespace {

std::string percentDecoded(std::string_view text)
{
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}

// The results are views into `text`, which must outlive them. Empty pieces are kept: "a//b" gives
// "a", "" and "b".
std::vector<std::string_view> pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::optional<std::string> firstTime(std::string_view query)
{
    for (const std::string_view item : pieces(query, '&')) {
        const std::size_t equals = item.find('=');
        // With no "=", the whole item is the name, so a bare "t" ends the search even if "t=5"
        // follows.
        if (percentDecoded(item.substr(0, equals)) != "t")
            continue;
        if (equals == std::string_view::npos)
            return std::nullopt;
        return percentDecoded(item.substr(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<AppLink> AppLink::parse(std::string_view text)
{
    const std::optional<RawURL> url = RawURL::parse(text);
    if (!url || url->scheme != "quorvane")
        return std::nullopt;
    AppLink link;
    if (url->host == "clip")
        link.kind = Kind::clip;
    else if (url->host == "shotlist")
        link.kind = Kind::shotlist;
    else
        return std::nullopt;

    // Decoded before the cut, so "a%2Fb" yields the id "a". The named string keeps the views below
    // valid.
    const std::string path = percentDecoded(url->path);
    for (const std::string_view piece : pieces(path, '/')) {
        if (!piece.empty()) {
            link.id = std::string(piece);
            break;
        }
    }
    if (link.id.empty())
        return std::nullopt;
    if (url->query)
        link.time = firstTime(*url->query);
    return link;
}

std::optional<double> AppLink::timeWithin(double duration) const
{
    if (!time || time->empty())
        return std::nullopt;
    std::string_view text = *time;
    // from_chars takes a minus sign but no plus sign.
    if (text.front() == '+' && text.size() > 1 && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Requires the whole text to be consumed: "12s" stops at the "s" and gives none.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // from_chars also accepts "inf" and "nan". A time equal to the duration is out of range.
    if (!std::isfinite(seconds) || seconds < 0 || !(seconds < duration))
        return std::nullopt;
    return seconds;
}

} // namespace quorv
