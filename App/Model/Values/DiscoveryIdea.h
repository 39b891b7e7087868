// One idea of the discover page as the views read it.
#pragma once

#include "QuorvCore/Records/DiscoveryIdea.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Holds its own copy of the idea, hits included. Unlike Clip it declares no equality, so C++ code
// cannot compare two of these with `==`.
class DiscoveryIdea {
    Q_GADGET
    QML_VALUE_TYPE(discoveryIdea)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString description READ description)
    Q_PROPERTY(QString category READ category)
    Q_PROPERTY(QVariantList hits READ hits)
    Q_PROPERTY(QVariant savedShotlistID READ savedShotlistID)
    Q_PROPERTY(double duration READ duration)

public:
    DiscoveryIdea() = default;
    // The move matters here, as the record carries a whole vector of hits.
    explicit DiscoveryIdea(quorv::DiscoveryIdea record) : record_(std::move(record)) {}

    const quorv::DiscoveryIdea& record() const { return record_; }

    QString id() const;
    QString title() const;
    QString description() const;
    QString category() const;
    // Builds a new list on each call, so a loop should read it once into a variable.
    QVariantList hits() const;
    QVariant savedShotlistID() const;
    double duration() const;

private:
    quorv::DiscoveryIdea record_;
};

} // namespace quorv::qml
