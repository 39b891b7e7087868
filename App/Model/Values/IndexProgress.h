// Progress of a preparation run as the views read it.
#pragma once

#include "QuorvCore/Records/IndexProgress.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Holds its own copy of the core record, so a value handed to QML is a snapshot that later changes
// to the run do not reach. The properties have no setter, so fresh progress arrives by replacing
// the whole value.
class IndexProgress {
    Q_GADGET
    QML_VALUE_TYPE(indexProgress)
    Q_PROPERTY(bool discovering READ discovering)
    Q_PROPERTY(bool running READ running)
    Q_PROPERTY(QString currentFolder READ currentFolder)
    Q_PROPERTY(QString currentClip READ currentClip)
    Q_PROPERTY(qint64 discovered READ discovered)
    Q_PROPERTY(qint64 total READ total)
    Q_PROPERTY(qint64 ready READ ready)
    Q_PROPERTY(qint64 failures READ failures)
    Q_PROPERTY(qint64 processedThisRun READ processedThisRun)
    Q_PROPERTY(qint64 addedThisRun READ addedThisRun)
    Q_PROPERTY(QStringList scanWarnings READ scanWarnings)
    Q_PROPERTY(double elapsed READ elapsed)

public:
    IndexProgress() = default;
    // Inside this namespace the bare name means the wrapper, so the core type is written with
    // quorv:: in front.
    explicit IndexProgress(quorv::IndexProgress record) : record_(std::move(record)) {}

    const quorv::IndexProgress& record() const { return record_; }

    bool discovering() const;
    bool running() const;
    QString currentFolder() const;
    QString currentClip() const;
    qint64 discovered() const;
    qint64 total() const;
    qint64 ready() const;
    qint64 failures() const;
    qint64 processedThisRun() const;
    qint64 addedThisRun() const;
    QStringList scanWarnings() const;
    double elapsed() const;

    // Compares record_, so the core record must have a usable operator== of its own.
    friend bool operator==(const IndexProgress&, const IndexProgress&) = default;

private:
    quorv::IndexProgress record_;
};

} // namespace quorv::qml
