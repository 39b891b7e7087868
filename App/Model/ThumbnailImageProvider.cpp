/*
 * Passes each image request to the shared loader as a ThumbnailResponse, with the file path
 * carried in the id.
 */
#include "App/Model/ThumbnailImageProvider.h"

#include "App/Model/ThumbnailLoader.h"
#include "App/Model/ThumbnailResponse.h"

#include <QUrl>

namespace quorv {

ThumbnailImageProvider::ThumbnailImageProvider(ThumbnailLoader& loader) : loader_(loader) {}

QQuickImageResponse* ThumbnailImageProvider::requestImageResponse(const QString& id, const QSize&)
{
    return new ThumbnailResponse(loader_, pathForID(id), kSize);
}

QString ThumbnailImageProvider::pathForID(const QString& id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}

// Slashes are encoded too, so the path stays one piece of the URL. The result is pure ASCII, which
// fromLatin1 keeps intact.
QString ThumbnailImageProvider::idForPath(const QString& path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path));
}

} // namespace quorv
