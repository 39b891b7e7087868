// What one card of the archive home's "Recently added" strip shows of a clip and its sample
// stills. RecentCardValues.card(clip, stills, storageURL) from QML.
#pragma once

#include "App/Model/Values/Clip.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class RecentCardValues : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // name, duration (timecode), coverURL (empty without a cover), payload (the clip's drag
    // text) and stills: one map per still (frame, url, time, tip "Play <name> at <time>").
    // `stills` is the clip's list of sample stills, or undefined for none.
    Q_INVOKABLE static QVariantMap card(const quorv::qml::Clip& clip, const QVariant& stills, const QUrl& storageURL);
};

} // namespace quorv
