// The filter panel's criteria; an unset criterion reads and is written as `undefined`.
#pragma once

#include "QuorvCore/Records/SearchFilters.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Every property is a QVariant so that it can be undefined, which a bool or double could not
// express. As a value type it is edited as a copy: when QML changes one criterion of a filters
// property, the engine writes the whole value back to the owner.
class SearchFilters {
    Q_GADGET
    QML_VALUE_TYPE(searchFilters)
    Q_PROPERTY(QVariant rootID READ rootID WRITE setRootID)
    Q_PROPERTY(QVariant collectionID READ collectionID WRITE setCollectionID)
    Q_PROPERTY(QVariant favoritesOnly READ favoritesOnly WRITE setFavoritesOnly)
    Q_PROPERTY(QVariant directory READ directory WRITE setDirectory)
    Q_PROPERTY(QVariant codec READ codec WRITE setCodec)
    Q_PROPERTY(QVariant fileType READ fileType WRITE setFileType)
    Q_PROPERTY(QVariant orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(QVariant status READ status WRITE setStatus)
    Q_PROPERTY(QVariant minimumDuration READ minimumDuration WRITE setMinimumDuration)
    Q_PROPERTY(QVariant maximumDuration READ maximumDuration WRITE setMaximumDuration)
    Q_PROPERTY(QVariant minimumLongEdge READ minimumLongEdge WRITE setMinimumLongEdge)
    Q_PROPERTY(QVariant dateFrom READ dateFrom WRITE setDateFrom)
    Q_PROPERTY(QVariant dateTo READ dateTo WRITE setDateTo)

public:
    SearchFilters() = default;
    explicit SearchFilters(quorv::SearchFilters record) : record_(std::move(record)) {}

    // The way back to the core: C++ code takes the edited criteria from here, as optionals rather
    // than variants. The reference lasts as long as this object.
    const quorv::SearchFilters& record() const { return record_; }

    QVariant rootID() const;
    // Like the other setters it gives no result, so a value that does not convert is not reported
    // back.
    void setRootID(const QVariant& value);
    QVariant collectionID() const;
    void setCollectionID(const QVariant& value);
    QVariant favoritesOnly() const;
    void setFavoritesOnly(const QVariant& value);
    QVariant directory() const;
    void setDirectory(const QVariant& value);
    QVariant codec() const;
    void setCodec(const QVariant& value);
    QVariant fileType() const;
    void setFileType(const QVariant& value);
    QVariant orientation() const;
    void setOrientation(const QVariant& value);
    QVariant status() const;
    void setStatus(const QVariant& value);
    QVariant minimumDuration() const;
    void setMinimumDuration(const QVariant& value);
    QVariant maximumDuration() const;
    // Does not look at the minimum; each bound is stored on its own.
    void setMaximumDuration(const QVariant& value);
    QVariant minimumLongEdge() const;
    void setMinimumLongEdge(const QVariant& value);
    QVariant dateFrom() const;
    void setDateFrom(const QVariant& value);
    QVariant dateTo() const;
    void setDateTo(const QVariant& value);

    // Lets code see whether an edit changed anything; the comparison is the core record's own.
    friend bool operator==(const SearchFilters&, const SearchFilters&) = default;

private:
    quorv::SearchFilters record_;
};

} // namespace quorv::qml
