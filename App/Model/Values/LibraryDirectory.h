// One folder of a source as the views read it.
#pragma once

#include "QuorvCore/Records/LibraryDirectory.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

class LibraryDirectory {
    Q_GADGET
    QML_VALUE_TYPE(libraryDirectory)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString rootID READ rootID)
    Q_PROPERTY(QString relativePath READ relativePath)
    Q_PROPERTY(QString name READ name)

public:
    LibraryDirectory() = default;
    // LibrarySnapshot::directories() goes through this constructor for each folder, by way of
    // variantList(), which names the wrapper type outright; explicit keeps a core record from
    // turning into a wrapper unasked.
    explicit LibraryDirectory(quorv::LibraryDirectory record) : record_(std::move(record)) {}

    const quorv::LibraryDirectory& record() const { return record_; }

    QString id() const;
    QString rootID() const;
    QString relativePath() const;
    QString name() const;

    // Two values are equal when their records are, not when they are the same object.
    friend bool operator==(const LibraryDirectory&, const LibraryDirectory&) = default;

private:
    quorv::LibraryDirectory record_;
};

} // namespace quorv::qml
