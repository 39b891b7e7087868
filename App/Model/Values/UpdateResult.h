// The outcome of an update check as the update sheet reads it: its kind and, for a newer
// release, the six fields of its manifest (empty texts and build 0 for "current").
#pragma once

#include "QuorvCore/Updates/UpdateResult.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

class UpdateResult {
    Q_GADGET
    QML_VALUE_TYPE(updateResult)
    // "available", "requiresNewerMacOS" or "current".
    Q_PROPERTY(QString kind READ kind)
    Q_PROPERTY(QString version READ version)
    Q_PROPERTY(qint64 build READ build)
    Q_PROPERTY(QString minimumMacOS READ minimumMacOS)
    Q_PROPERTY(QString downloadURL READ downloadURL)
    Q_PROPERTY(QString sha256 READ sha256)
    Q_PROPERTY(QString notes READ notes)

public:
    UpdateResult() = default;
    explicit UpdateResult(quorv::UpdateResult record) : record_(std::move(record)) {}

    const quorv::UpdateResult& record() const { return record_; }

    QString kind() const;
    QString version() const;
    qint64 build() const;
    QString minimumMacOS() const;
    QString downloadURL() const;
    QString sha256() const;
    QString notes() const;

private:
    const quorv::ReleaseManifest& manifest() const;

    quorv::UpdateResult record_;
};

} // namespace quorv::qml
