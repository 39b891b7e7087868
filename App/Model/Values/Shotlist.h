// One shotlist as the views read it.
#pragma once

#include "QuorvCore/Records/Shotlist.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Describes the list itself and carries none of its shots; each ShotEntry refers back through its
// shotlistID.
class Shotlist {
    Q_GADGET
    QML_VALUE_TYPE(shotlist)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QVariant collectionID READ collectionID)
    Q_PROPERTY(QString notes READ notes)
    Q_PROPERTY(QString orientation READ orientation)
    Q_PROPERTY(double created READ created)
    Q_PROPERTY(double updated READ updated)

public:
    Shotlist() = default;
    explicit Shotlist(quorv::Shotlist record) : record_(std::move(record)) {}

    // Gives C++ the core record without converting the texts back from QString.
    const quorv::Shotlist& record() const { return record_; }

    QString id() const;
    QString title() const;
    // QVariant rather than QString, so that no collection differs from an empty id.
    QVariant collectionID() const;
    QString notes() const;
    QString orientation() const;
    double created() const;
    double updated() const;

    friend bool operator==(const Shotlist&, const Shotlist&) = default;

private:
    quorv::Shotlist record_;
};

} // namespace quorv::qml
