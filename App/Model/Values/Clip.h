// One catalogued clip as the views read it.
#pragma once

#include "QuorvCore/Records/Clip.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Owns a copy of a core record, so a view's value does not change when the catalogue does. The
// properties have neither a setter nor a notify signal: a change reaches QML only as a new Clip
// value.
class Clip {
    Q_GADGET
    QML_VALUE_TYPE(clip)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString rootID READ rootID)
    Q_PROPERTY(QString relativePath READ relativePath)
    Q_PROPERTY(QString directory READ directory)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(qint64 size READ size)
    Q_PROPERTY(double modified READ modified)
    Q_PROPERTY(qint64 revision READ revision)
    Q_PROPERTY(double duration READ duration)
    Q_PROPERTY(qint64 width READ width)
    Q_PROPERTY(qint64 height READ height)
    Q_PROPERTY(QString codec READ codec)
    Q_PROPERTY(QVariant captured READ captured)
    Q_PROPERTY(QString status READ status)
    Q_PROPERTY(QVariant error READ error)
    Q_PROPERTY(QVariant coverPath READ coverPath)
    Q_PROPERTY(double added READ added)
    Q_PROPERTY(bool favorite READ favorite)
    Q_PROPERTY(QString notes READ notes)

public:
    Clip() = default;
    // Taken by value and moved, so a temporary record is not copied. `explicit` keeps a core
    // record from silently becoming this class of the same name.
    explicit Clip(quorv::Clip record) : record_(std::move(record)) {}

    // Gives C++ code the record without string conversions; the reference is valid only as long as
    // this object.
    const quorv::Clip& record() const { return record_; }

    QString id() const;
    QString rootID() const;
    QString relativePath() const;
    QString directory() const;
    QString name() const;
    qint64 size() const;
    double modified() const;
    qint64 revision() const;
    double duration() const;
    qint64 width() const;
    qint64 height() const;
    QString codec() const;
    QVariant captured() const;
    QString status() const;
    QVariant error() const;
    QVariant coverPath() const;
    double added() const;
    bool favorite() const;
    QString notes() const;

    // Equality is that of the wrapped records, so separate copies of equal records compare equal.
    friend bool operator==(const Clip&, const Clip&) = default;

private:
    // Qualified, since a bare `Clip` names this class here.
    quorv::Clip record_;
};

} // namespace quorv::qml
