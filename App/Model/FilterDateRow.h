// One capture-date row of the filter panel ("From" or "Through") over one date bound of the
// model's filters: on while the bound is set; its picker shows the stored day, or today
// while the row is off. Bounds are stamps: the local start of a day, or for the end of a
// day one millisecond before the next day's start.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorv {

class FilterEditor;
struct SearchFilters;

class FilterDateRow : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int day READ day NOTIFY changed)

public:
    using Bound = std::optional<double> SearchFilters::*;

    FilterDateRow(QString title, Bound bound, bool endOfDay, FilterEditor& editor);

    // Seconds since 1970 at the local start of the date's day (QDate::startOfDay also gives
    // a day whose midnight does not exist its first instant), or with `endOfDay` the next
    // calendar day's start less 1 ms, so days of 23 or 25 hours keep their length.
    static double stamp(QDate date, bool endOfDay);

    const QString& title() const { return title_; }
    bool checked() const { return stored_.has_value(); }
    // The stored stamp's local day, else today; as the locale's short date, and its parts
    // (month 1 to 12).
    QDate date() const;
    QString dateText() const;
    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }

    void show(const SearchFilters& filters);

    // On stamps the current day; off unsets the bound.
    Q_INVOKABLE void setChecked(bool checked);
    // Stores the stamp of that day (month 1 to 12); an invalid date does nothing.
    Q_INVOKABLE void choose(int year, int month, int day);

signals:
    void changed();

private:
    const QString title_;
    const Bound bound_;
    const bool endOfDay_;
    FilterEditor& editor_;
    std::optional<double> stored_;
};

} // namespace quorv
