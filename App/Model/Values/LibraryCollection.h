// One collection with its live clip count as the views read it.
#pragma once

#include "QuorvCore/Records/LibraryCollection.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Read-only QML face of the core record of the same name, held by value. A new name, note or count
// reaches a view when a newly built value takes the place of the old one.
class LibraryCollection {
    Q_GADGET
    QML_VALUE_TYPE(libraryCollection)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString notes READ notes)
    Q_PROPERTY(double created READ created)
    Q_PROPERTY(qint64 clipCount READ clipCount)

public:
    LibraryCollection() = default;
    explicit LibraryCollection(quorv::LibraryCollection record) : record_(std::move(record)) {}

    // Refers into this object, so copy the record before a temporary wrapper goes away.
    const quorv::LibraryCollection& record() const { return record_; }

    QString id() const;
    QString name() const;
    QString notes() const;
    double created() const;
    qint64 clipCount() const;

    friend bool operator==(const LibraryCollection&, const LibraryCollection&) = default;

private:
    quorv::LibraryCollection record_;
};

} // namespace quorv::qml
