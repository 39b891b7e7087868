// One pending image of the "thumbnail" provider. It lives on the QML image reader's
// thread; the loader completes it from its decoder thread (or at once from the cache), and
// the view may cancel it at any time. `finished` is emitted exactly once, as Qt requires
// even after a cancellation.
#pragma once

#include "App/Model/ThumbnailLoader.h"

#include <QImage>
#include <QQuickImageResponse>

#include <atomic>
#include <memory>
#include <mutex>

namespace quorv {

class ThumbnailResponse : public QQuickImageResponse {
    Q_OBJECT
public:
    ThumbnailResponse(ThumbnailLoader& loader, const QString& path, int size);
    // Withdraws the request, so the loader never completes a deleted response.
    ~ThumbnailResponse() override;

    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;
    void cancel() override;

private:
    void complete(const QImage& image);
    void finishOnce();

    ThumbnailLoader& loader_;
    std::shared_ptr<ThumbnailLoader::Request> request_;
    std::atomic<bool> finished_ = false;

    // Guards image_ (written by the loader's thread, read by the reader's).
    mutable std::mutex mutex_;
    QImage image_;
};

} // namespace quorv
