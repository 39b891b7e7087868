/*
 * Ties one loader request to Qt Quick's asynchronous image protocol. The constructor issues the
 * request, its completion stores the image under the mutex and posts the finish, and the reader
 * then takes a texture or an error text. Cancelling finishes as well.
 */
#include "App/Model/ThumbnailResponse.h"

#include <QQuickTextureFactory>

namespace quorv {

ThumbnailResponse::ThumbnailResponse(ThumbnailLoader& loader, const QString& path, int size) : loader_(loader)
{
    // The completion may run before `request_` is assigned, so complete() must not use that
    // member.
    request_ = loader_.request(path, size, [this](const QImage& image) { complete(image); });
}

ThumbnailResponse::~ThumbnailResponse()
{
    loader_.cancel(request_);
}

QQuickTextureFactory* ThumbnailResponse::textureFactory() const
{
    std::lock_guard lock(mutex_);
    return QQuickTextureFactory::textureFactoryForImage(image_);
}

QString ThumbnailResponse::errorString() const
{
    std::lock_guard lock(mutex_);
    return image_.isNull() ? QStringLiteral("The still could not be read.") : QString();
}

void ThumbnailResponse::cancel()
{
    loader_.cancel(request_);
    finishOnce();
}

void ThumbnailResponse::complete(const QImage& image)
{
    {
        std::lock_guard lock(mutex_);
        image_ = image;
    }
    // Queued: a cached image completes inside the constructor, before the reader has
    // connected to `finished`.
    QMetaObject::invokeMethod(this, &ThumbnailResponse::finishOnce, Qt::QueuedConnection);
}

void ThumbnailResponse::finishOnce()
{
    // `exchange` returns the previous value: the first caller gets false and emits, a later one
    // gets true and stays silent.
    if (!finished_.exchange(true))
        emit finished();
}

} // namespace quorv
