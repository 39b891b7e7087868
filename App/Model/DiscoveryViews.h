// The discover page's rules for QML: where a card's tiles go, what tiles and cards write,
// and a fresh identifier for each tile's hover preview.
#pragma once

#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/SearchHit.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class DiscoveryViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The tiles' rectangles (QRectF) in hit order, and the picture area's height.
    Q_INVOKABLE static QVariantList tileRects(int layout, int hitCount, double width);
    Q_INVOKABLE static double pictureHeight(int layout, int hitCount);
    // The tile's values (see momentValues) for a storage folder given as a file URL.
    Q_INVOKABLE static QVariantMap moment(const quorv::qml::SearchHit& hit, const QUrl& storageURL);
    Q_INVOKABLE static QString sizeLine(const quorv::qml::DiscoveryIdea& idea);
    // A random UUID string: two tiles of one clip own different previews.
    Q_INVOKABLE static QString newPreviewID();
};

} // namespace quorv
