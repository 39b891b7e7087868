/*
 * Turns a timestamp into seconds since 1970 by moving one position through the text, field by
 * field, and giving up at the first mismatch. The date and clock ranges are checked only after the
 * whole text has been consumed. The arithmetic uses std::chrono's calendar, so the process's time
 * zone plays no part.
 */
#include "QuorvCore/Support/ISO8601.h"

#include <chrono>

namespace quorv {

namespace {

// Reads exactly `count` digits at `position`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count)
{
    // Checked before the loop so that no character past the end is read; the position moves only
    // when every digit was good.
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

// Consumes one expected character. On a mismatch the position stays put, so the caller can try
// another form at the same place, as the zone does after failing to find 'Z'.
bool literal(std::string_view text, std::size_t& position, char expected)
{
    if (position >= text.size() || text[position] != expected)
        return false;
    ++position;
    return true;
}

} // namespace

std::optional<double> parseISO8601Timestamp(std::string_view text, bool allowFraction)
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

    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        if (!allowFraction)
            return std::nullopt;
        ++at;
        double scale = 0.1;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // For ".250" this adds 2 * 0.1, 5 * 0.01 and 0 * 0.001, about 0.25.
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (!literal(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        const int sign = text[at] == '+' ? 1 : -1;
        ++at;
        const auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !literal(text, at, ':'))
            return std::nullopt;
        const auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // "+02:00" gives 7200 and "-05:30" gives -19800.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    if (at != text.size())
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses days the calendar lacks, such as 30 February. A leap second written as 60 is
    // refused as well.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    // Clocks east of UTC run ahead, so the offset is subtracted: 14:00:00+02:00 is 50400 - 7200 =
    // 43200, noon UTC. Dates before 1970 have a negative day count and give negative results.
    return static_cast<double>(days) * 86400.0 + *hour * 3600 + *minute * 60 + *second - offsetSeconds + fraction;
}

} // namespace quorv
