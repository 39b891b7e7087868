/*
 * Converts between internet date-time text and seconds since 1970. Parsing passes one position
 * through small readers for digits, separators, fraction and zone, each of which advances it past
 * what it accepted; the forms argument decides which looser spellings get through. The result
 * exists only if the text is used up and the date and clock values are in range. Formatting goes
 * the other way, in UTC and whole seconds.
 */
#include "QuorvCore/Support/InternetDateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace quorv {

namespace {

// Reads exactly `count` decimal digits at `position`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count)
{
    if (position + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

// Leaves the position alone on a mismatch; the optional fraction, the 'Z' and the optional colon
// of an offset all rely on that.
bool literal(std::string_view text, std::size_t& position, char expected)
{
    if (position >= text.size() || text[position] != expected)
        return false;
    ++position;
    return true;
}

// The fraction ".ddd" at `position` (0 when there is none), or nothing when it is malformed.
std::optional<double> fraction(std::string_view text, std::size_t& position)
{
    // No point means no fraction, which is valid and reads as zero. A point without digits after
    // it is malformed and gives nothing.
    if (!literal(text, position, '.'))
        return 0.0;
    double value = 0;
    double scale = 0.1;
    const std::size_t first = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        value += (text[position] - '0') * scale;
        scale /= 10;
        ++position;
    }
    if (position == first)
        return std::nullopt;
    return value;
}

// The zone's offset east of UTC in seconds for "Z", "+HH:MM" or, where allowed, "+HHMM".
std::optional<int> zoneOffset(std::string_view text, std::size_t& position, bool compactOffset)
{
    if (literal(text, position, 'Z'))
        return 0;
    if (position >= text.size() || (text[position] != '+' && text[position] != '-'))
        return std::nullopt;
    const int sign = text[position] == '+' ? 1 : -1;
    ++position;
    const auto hours = digits(text, position, 2);
    // The colon test runs first, so a colon is consumed wherever it stands, and its absence is
    // forgiven only with compactOffset. "+02:00" therefore parses under both settings, "+0200"
    // under one.
    if (!hours || (!literal(text, position, ':') && !compactOffset))
        return std::nullopt;
    const auto minutes = digits(text, position, 2);
    if (!minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

std::optional<double> parseInternetDateTime(std::string_view text, InternetDateTimeForms forms)
{
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !literal(text, at, '-'))
        return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !literal(text, at, '-'))
        return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !literal(text, at, 'T'))
        return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !literal(text, at, ':'))
        return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !literal(text, at, ':'))
        return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second)
        return std::nullopt;
    // With fractions not allowed, a point stays unread; zoneOffset then finds neither 'Z' nor a
    // sign there and the text is refused.
    const auto fractionalSeconds = forms.fractionalSeconds ? fraction(text, at) : std::optional(0.0);
    if (!fractionalSeconds)
        return std::nullopt;
    const auto offset = zoneOffset(text, at, forms.compactOffset);
    // Text left over after the zone makes the whole timestamp invalid.
    if (!offset || at != text.size())
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    // For 1970-01-02T00:30:00+01:00 this is 86400 + 1800 - 3600 = 84600, which is 23:30 UTC on the
    // day before.
    return static_cast<double>(days) * 86400.0 + *hour * 3600 + *minute * 60 + *second - *offset +
           *fractionalSeconds;
}

std::string formatInternetDateTime(double secondsSince1970)
{
    // A cast alone would truncate toward zero. With floor, -0.5 becomes -1 and is written
    // 1969-12-31T23:59:59Z.
    const auto whole = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm utc{};
    // Fills the local struct, where gmtime would use a static buffer that threads share.
    gmtime_r(&whole, &utc);
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 4 are written as 2024-05.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

} // namespace quorv
