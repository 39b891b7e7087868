// The library snapshot as the views read it: its counts, roots and folders. The clips never
// reach QML as one list: views page through search results instead.
#pragma once

#include "App/Model/AppliedSnapshot.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

class LibrarySnapshot {
    Q_GADGET
    QML_VALUE_TYPE(librarySnapshot)
    Q_PROPERTY(qint64 generation READ generation)
    Q_PROPERTY(qint64 clipCount READ clipCount)
    Q_PROPERTY(qint64 removedCount READ removedCount)
    Q_PROPERTY(qint64 ready READ ready)
    Q_PROPERTY(qint64 failures READ failures)
    Q_PROPERTY(qint64 unavailable READ unavailable)
    Q_PROPERTY(qint64 pending READ pending)
    Q_PROPERTY(qint64 inventoryCount READ inventoryCount)
    Q_PROPERTY(QVariantList roots READ roots)
    Q_PROPERTY(QVariantList directories READ directories)

public:
    LibrarySnapshot() = default;
    explicit LibrarySnapshot(AppliedSnapshot applied) : applied_(std::move(applied)) {}

    qint64 generation() const { return applied_.generation(); }
    qint64 clipCount() const { return qint64(applied_.snapshot().clips.size()); }
    qint64 removedCount() const { return applied_.snapshot().removedCount; }
    qint64 ready() const { return applied_.counts().ready; }
    qint64 failures() const { return applied_.counts().failures; }
    qint64 unavailable() const { return applied_.counts().unavailable; }
    qint64 pending() const { return applied_.counts().pending; }
    qint64 inventoryCount() const { return applied_.counts().inventory; }
    // LibraryRoot and LibraryDirectory values, in the snapshot's order.
    QVariantList roots() const;
    QVariantList directories() const;

private:
    AppliedSnapshot applied_;
};

} // namespace quorv::qml
