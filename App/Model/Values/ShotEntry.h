// One shot of a shotlist as the views read it; without a clip it is an open space.
#pragma once

#include "QuorvCore/Records/ShotEntry.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Read-only copy of one shot. position, start and duration are plain numbers even for an open
// space, while clipID, revision and framePath may be undefined, so a view should test those before
// using them.
class ShotEntry {
    Q_GADGET
    QML_VALUE_TYPE(shotEntry)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString shotlistID READ shotlistID)
    Q_PROPERTY(qint64 position READ position)
    Q_PROPERTY(QVariant clipID READ clipID)
    Q_PROPERTY(QVariant revision READ revision)
    Q_PROPERTY(double start READ start)
    Q_PROPERTY(double duration READ duration)
    Q_PROPERTY(QVariant framePath READ framePath)
    Q_PROPERTY(QString role READ role)
    Q_PROPERTY(QString notes READ notes)
    Q_PROPERTY(bool isGap READ isGap)

public:
    ShotEntry() = default;
    // A caller passing a named record keeps the original, since the parameter is a copy and the
    // move empties just that copy.
    explicit ShotEntry(quorv::ShotEntry record) : record_(std::move(record)) {}

    const quorv::ShotEntry& record() const { return record_; }

    QString id() const;
    QString shotlistID() const;
    qint64 position() const;
    QVariant clipID() const;
    QVariant revision() const;
    double start() const;
    double duration() const;
    QVariant framePath() const;
    QString role() const;
    QString notes() const;
    // A property as well as a method: QML reads it without parentheses.
    bool isGap() const;

    friend bool operator==(const ShotEntry&, const ShotEntry&) = default;

private:
    quorv::ShotEntry record_;
};

} // namespace quorv::qml
