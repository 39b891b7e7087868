// One picker of the filter panel over one field of the model's filters: its items (the
// first one unsets the field), the item the stored value matches (-1 when it matches none,
// such as a source or collection that has gone, which stays stored), and the choice of an
// item, written through the editor as a whole filter set.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorv {

class FilterEditor;
struct SearchFilters;

class FilterPicker : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList menuTexts READ menuTexts NOTIFY itemsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString displayText READ displayText NOTIFY currentIndexChanged)

public:
    struct Item {
        QString text;
        // What the item writes; invalid unsets the field.
        QVariant value;
    };

    // `field` names a property of the filters' QML value type ("rootID", "minimumLongEdge").
    FilterPicker(QString title, const char* field, FilterEditor& editor);

    const QString& title() const { return title_; }
    // The items' texts as the popup shows them: "&" doubled, since item labels read a single
    // "&" as a mnemonic.
    QStringList menuTexts() const;
    int currentIndex() const { return currentIndex_; }
    // The current item's text as written, or "" when no item matches.
    QString displayText() const;
    const std::vector<Item>& items() const { return items_; }

    // New items; the index is announced again after them (a combo box resets its index when
    // its items change).
    void setItems(std::vector<Item> items);
    // Finds the item of the stored value.
    void show(const SearchFilters& filters);

    // Writes the item's value into the model's filters; an index outside the items does nothing.
    Q_INVOKABLE void choose(int index);

signals:
    void itemsChanged();
    void currentIndexChanged();

private:
    // The item whose value the field holds (the first one when unset), or -1.
    int indexOf(const SearchFilters& filters) const;

    const QString title_;
    const char* const field_;
    FilterEditor& editor_;
    std::vector<Item> items_;
    int currentIndex_ = 0;
};

} // namespace quorv
