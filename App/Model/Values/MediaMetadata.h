// The stored metadata of a clip as the metadata card reads it; `fields` are maps of section, label and value.
#pragma once

#include "QuorvCore/Records/MediaMetadata.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// Read-only copy of one clip's metadata record. Only captured can be undefined; the other
// properties always carry a value, so a default-built wrapper shows whatever a default core record
// holds.
class MediaMetadata {
    Q_GADGET
    QML_VALUE_TYPE(mediaMetadata)
    Q_PROPERTY(double duration READ duration)
    Q_PROPERTY(qint64 width READ width)
    Q_PROPERTY(qint64 height READ height)
    Q_PROPERTY(QString codec READ codec)
    Q_PROPERTY(QVariant captured READ captured)
    Q_PROPERTY(QVariantList fields READ fields)
    Q_PROPERTY(double frameRate READ frameRate)
    Q_PROPERTY(double bitRate READ bitRate)
    Q_PROPERTY(qint64 audioChannels READ audioChannels)

public:
    MediaMetadata() = default;
    explicit MediaMetadata(quorv::MediaMetadata record) : record_(std::move(record)) {}

    // optionalRecord() deduces the core type from what this returns, so keep the name and the
    // return type in step with it.
    const quorv::MediaMetadata& record() const { return record_; }

    double duration() const;
    qint64 width() const;
    qint64 height() const;
    QString codec() const;
    QVariant captured() const;
    // Built again on each call, so read it once and keep the result when going through the
    // entries.
    QVariantList fields() const;
    double frameRate() const;
    double bitRate() const;
    qint64 audioChannels() const;

    friend bool operator==(const MediaMetadata&, const MediaMetadata&) = default;

private:
    quorv::MediaMetadata record_;
};

} // namespace quorv::qml
