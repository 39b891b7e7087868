// One still of a clip as the views read it; `path` is relative to the storage folder.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// One still, held by value, used on its own and as the frame of a SearchHit, which wraps it in a
// QVariant.
class PreviewFrame {
    Q_GADGET
    QML_VALUE_TYPE(previewFrame)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString assetID READ assetID)
    Q_PROPERTY(qint64 ordinal READ ordinal)
    Q_PROPERTY(double requested READ requested)
    Q_PROPERTY(double actual READ actual)
    Q_PROPERTY(QString path READ path)

public:
    PreviewFrame() = default;
    // Explicit, so SearchHit::frame() has to name the type when it converts a core still.
    explicit PreviewFrame(quorv::PreviewFrame record) : record_(std::move(record)) {}

    const quorv::PreviewFrame& record() const { return record_; }

    QString id() const;
    QString assetID() const;
    qint64 ordinal() const;
    double requested() const;
    double actual() const;
    QString path() const;

    // Needs operator== on the core record; without it this operator would be deleted and comparing
    // two stills would not compile.
    friend bool operator==(const PreviewFrame&, const PreviewFrame&) = default;

private:
    quorv::PreviewFrame record_;
};

} // namespace quorv::qml
