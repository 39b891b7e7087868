/*
 * Reads and writes one field of the filters by its property name through Qt's meta-object system,
 * so a single class serves fields of different types. A choice goes out through the editor's
 * change() and leaves the index alone. The index is always derived: setItems() and show() look the
 * stored value up among the items with indexOf().
 */
#include "App/Model/FilterPicker.h"

#include "App/Model/FilterEditor.h"
#include "App/Model/Values/SearchFilters.h"

namespace quorv {

namespace {

QMetaProperty fieldProperty(const char* field)
{
    const QMetaObject& type = qml::SearchFilters::staticMetaObject;
    return type.property(type.indexOfProperty(field));
}

} // namespace

FilterPicker::FilterPicker(QString title, const char* field, FilterEditor& editor)
    : QObject(&editor), title_(std::move(title)), field_(field), editor_(editor)
{
}

QStringList FilterPicker::menuTexts() const
{
    QStringList texts;
    for (const Item& item : items_)
        texts.append(QString(item.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    return texts;
}

QString FilterPicker::displayText() const
{
    return currentIndex_ >= 0 && std::size_t(currentIndex_) < items_.size() ? items_[std::size_t(currentIndex_)].text
                                                                           : QString();
}

void FilterPicker::setItems(std::vector<Item> items)
{
    // Listeners to itemsChanged() still see the old index, which may lie past the end of the new
    // items; displayText() checks the bound for that reason.
    items_ = std::move(items);
    emit itemsChanged();
    currentIndex_ = indexOf(editor_.filters());
    emit currentIndexChanged();
}

void FilterPicker::show(const SearchFilters& filters)
{
    const int index = indexOf(filters);
    if (index == currentIndex_)
        return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

void FilterPicker::choose(int index)
{
    if (index < 0 || std::size_t(index) >= items_.size())
        return;
    const QVariant value = items_[std::size_t(index)].value;
    editor_.change([this, &value](SearchFilters& filters) {
        // The wrapper starts from the current filters and one property is overwritten, so the
        // other fields go back as they came.
        qml::SearchFilters editable(filters);
        fieldProperty(field_).writeOnGadget(&editable, value);
        filters = editable.record();
    });
}

int FilterPicker::indexOf(const SearchFilters& filters) const
{
    const qml::SearchFilters readable(filters);
    const QVariant value = fieldProperty(field_).readOnGadget(&readable);
    // Two invalid values match without being compared, and an unset field never matches an item
    // that has a value. Among equal items the first wins.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].value.isValid() == value.isValid() && (!value.isValid() || items_[i].value == value))
            return int(i);
    return -1;
}

} // namespace quorv
