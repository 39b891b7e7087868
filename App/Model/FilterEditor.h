// The filter panel's rules over the model's filters. Every control reads one field and
// writes a copy of the whole filter set with that field changed: the seven pickers (their
// source, collection and codec items follow the snapshot and the collections; the codec
// list is computed once per snapshot change), the duration bounds in the locale's decimal
// format, favourites only, the two date rows and "Reset". Also the filters button's title.
#pragma once

#include "App/Model/FilterDateRow.h"
#include "App/Model/FilterPicker.h"
#include "App/Model/LocaleDecimal.h"
#include "App/Model/ModelObserver.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorv {

class FilterEditor : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY filtersChanged)
    Q_PROPERTY(QList<QObject*> pickers READ pickerObjects CONSTANT)
    Q_PROPERTY(QString minimumText READ minimumText NOTIFY minimumTextChanged)
    Q_PROPERTY(QString maximumText READ maximumText NOTIFY maximumTextChanged)
    Q_PROPERTY(bool durationInverted READ durationInverted NOTIFY filtersChanged)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly NOTIFY filtersChanged)
    Q_PROPERTY(quorv::FilterDateRow* from READ from CONSTANT)
    Q_PROPERTY(quorv::FilterDateRow* through READ through CONSTANT)

public:
    explicit FilterEditor(QObject* parent = nullptr);

    // The model's filters (the empty set before a model is set).
    const SearchFilters& filters() const;
    // Writes the model's filters edited by `edit`, as a whole value.
    void change(const std::function<void(SearchFilters&)>& edit);

    // "Filters" while every field is unset, else "Filters · active" (a field set to a value
    // that filters nothing counts).
    QString buttonTitle() const;
    // Source, Collection, Codec, File type, Orientation, Resolution, Status.
    const QList<FilterPicker*>& pickers() const { return pickers_; }
    QList<QObject*> pickerObjects() const { return {pickers_.begin(), pickers_.end()}; }
    // A bound in the locale's format, "" when unset.
    QString minimumText() const;
    QString maximumText() const;
    // Both bounds set and the minimum above the maximum (it blocks nothing).
    bool durationInverted() const;
    bool favoritesOnly() const;
    FilterDateRow* from() const { return from_; }
    FilterDateRow* through() const { return through_; }

    // A committed duration field: empty unsets the bound, a number in the locale's format is
    // stored as typed, other text keeps the stored bound (and its text shows again).
    Q_INVOKABLE void commitMinimum(const QString& typed);
    Q_INVOKABLE void commitMaximum(const QString& typed);
    // On writes true, off unsets (never false).
    Q_INVOKABLE void setFavoritesOnly(bool on);
    // Writes the empty filter set, also when nothing is set: the search runs again.
    Q_INVOKABLE void reset();

signals:
    void filtersChanged();
    void minimumTextChanged();
    void maximumTextChanged();

private:
    using Bound = std::optional<double> SearchFilters::*;

    void recompute() override;
    void showFilters();
    void showSnapshot();
    void showCollections();
    void commitDuration(Bound bound, LocaleDecimal& decimal, const QString& typed);

    FilterPicker* source_;
    FilterPicker* collection_;
    FilterPicker* codec_;
    QList<FilterPicker*> pickers_;
    FilterDateRow* from_;
    FilterDateRow* through_;
    // Each holds its bound (0 when unset) and gives its text in the current locale.
    LocaleDecimal minimum_;
    LocaleDecimal maximum_;
    // The snapshot generation the source and codec items were made from.
    std::optional<std::int64_t> shownGeneration_;
};

} // namespace quorv
