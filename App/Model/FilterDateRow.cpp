/*
 * Converts between a calendar day and a stamp in seconds for one date bound of the filters. User
 * input does not touch stored_: setChecked() and choose() write the bound through the editor, and
 * show() brings the filters' value back for the date parts to read.
 */
#include "App/Model/FilterDateRow.h"

#include "App/Model/FilterEditor.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace quorv {

FilterDateRow::FilterDateRow(QString title, Bound bound, bool endOfDay, FilterEditor& editor)
    : QObject(&editor), title_(std::move(title)), bound_(bound), endOfDay_(endOfDay), editor_(editor)
{
}

double FilterDateRow::stamp(QDate date, bool endOfDay)
{
    const qint64 ms = endOfDay ? date.addDays(1).startOfDay().toMSecsSinceEpoch() - 1
                               : date.startOfDay().toMSecsSinceEpoch();
    return double(ms) / 1000.0;
}

QDate FilterDateRow::date() const
{
    if (!stored_)
        return QDate::currentDate();
    // Rounding matters: a product that falls a fraction below the whole millisecond would, if
    // truncated, turn a day's start into the day before.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*stored_ * 1000.0))).date();
}

QString FilterDateRow::dateText() const
{
    return QLocale().toString(date(), QLocale::ShortFormat);
}

void FilterDateRow::show(const SearchFilters& filters)
{
    if (filters.*bound_ == stored_)
        return;
    stored_ = filters.*bound_;
    emit changed();
}

void FilterDateRow::setChecked(bool checked)
{
    // Checking a row that is already on replaces its day with today.
    const std::optional<double> value = checked ? std::optional(stamp(QDate::currentDate(), endOfDay_)) : std::nullopt;
    editor_.change([this, value](SearchFilters& filters) { filters.*bound_ = value; });
}

void FilterDateRow::choose(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return;
    editor_.change([this, value = stamp(date, endOfDay_)](SearchFilters& filters) { filters.*bound_ = value; });
}

} // namespace quorv
