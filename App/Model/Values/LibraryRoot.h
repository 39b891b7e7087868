// One connected source folder as the views read it.
#pragma once

#include "QuorvCore/Records/LibraryRoot.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// One source record held by value. sourceIdentity, remountURL and volumeRelativePath are QVariant
// because a QString could not tell a missing value from an empty text; QML should test them for
// undefined before use.
class LibraryRoot {
    Q_GADGET
    QML_VALUE_TYPE(libraryRoot)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(bool available READ available)
    Q_PROPERTY(QString sourceType READ sourceType)
    Q_PROPERTY(QVariant sourceIdentity READ sourceIdentity)
    Q_PROPERTY(QVariant remountURL READ remountURL)
    Q_PROPERTY(QVariant volumeRelativePath READ volumeRelativePath)
    Q_PROPERTY(QString connectionState READ connectionState)

public:
    LibraryRoot() = default;
    // The record is taken by value and moved in, so a caller that passes a temporary pays for no
    // extra copy of its texts.
    explicit LibraryRoot(quorv::LibraryRoot record) : record_(std::move(record)) {}

    const quorv::LibraryRoot& record() const { return record_; }

    QString id() const;
    QString path() const;
    QString name() const;
    bool available() const;
    QString sourceType() const;
    QVariant sourceIdentity() const;
    QVariant remountURL() const;
    QVariant volumeRelativePath() const;
    QString connectionState() const;

    friend bool operator==(const LibraryRoot&, const LibraryRoot&) = default;

private:
    // The sole state; each getter reads from here.
    quorv::LibraryRoot record_;
};

} // namespace quorv::qml
