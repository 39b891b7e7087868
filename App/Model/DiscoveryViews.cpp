/*
 * Thin bridge that converts QML values to records, lists and local paths and leaves the rules to
 * the layout and text functions.
 */
#include "App/Model/DiscoveryViews.h"

#include "App/Model/DiscoveryPicture.h"
#include "App/Model/DiscoveryTexts.h"

#include <QUuid>

namespace quorv {

QVariantList DiscoveryViews::tileRects(int layout, int hitCount, double width)
{
    QVariantList rects;
    for (const QRectF& rect : DiscoveryPicture::lay(layout, hitCount, width).tiles)
        rects.append(rect);
    return rects;
}

double DiscoveryViews::pictureHeight(int layout, int hitCount)
{
    // The width may be 0 because no layout's height depends on it; the tiles computed along the
    // way are dropped.
    return DiscoveryPicture::lay(layout, hitCount, 0).height;
}

QVariantMap DiscoveryViews::moment(const qml::SearchHit& hit, const QUrl& storageURL)
{
    // toLocalFile() gives an empty folder path for a URL that is not a file URL.
    return momentValues(hit.record(), storageURL.toLocalFile());
}

QString DiscoveryViews::sizeLine(const qml::DiscoveryIdea& idea)
{
    return discoverySizeLine(idea.record());
}

QString DiscoveryViews::newPreviewID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace quorv
