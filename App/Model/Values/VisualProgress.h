// Progress of visual-search preparation as the views read it.
#pragma once

#include "QuorvCore/Search/VisualProgress.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// A read-only copy of one progress reading; the properties have no change signal, so new numbers
// reach a view as a new value.
class VisualProgress {
    Q_GADGET
    QML_VALUE_TYPE(visualProgress)
    Q_PROPERTY(qint64 completed READ completed)
    Q_PROPERTY(qint64 total READ total)
    Q_PROPERTY(qint64 failures READ failures)
    Q_PROPERTY(QString currentClip READ currentClip)

public:
    VisualProgress() = default;
    // The quorv:: prefix is needed because the bare name means this wrapper inside the class.
    explicit VisualProgress(quorv::VisualProgress record) : record_(std::move(record)) {}

    const quorv::VisualProgress& record() const { return record_; }

    qint64 completed() const;
    qint64 total() const;
    qint64 failures() const;
    QString currentClip() const;

    // Compares the wrapped records, so two wrappers are equal when their records are.
    friend bool operator==(const VisualProgress&, const VisualProgress&) = default;

private:
    quorv::VisualProgress record_;
};

} // namespace quorv::qml
