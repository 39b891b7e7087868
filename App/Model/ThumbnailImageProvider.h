// The "thumbnail" image provider: "image://thumbnail/<id>" shows the still whose path is
// the percent-decoded id, at a longer edge of 720 pixels whatever size the view asks for,
// through the shared ThumbnailLoader. The image handed to the view shares the cached
// pixels. A request the view cancels before its decode started is dropped.
#pragma once

#include <QQuickAsyncImageProvider>

namespace quorv {

class ThumbnailLoader;

class ThumbnailImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr int kSize = 720;

    // The loader must outlive every response (the QML engine that owns this provider).
    explicit ThumbnailImageProvider(ThumbnailLoader& loader);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The file path an id names, and the id of a path.
    static QString pathForID(const QString& id);
    static QString idForPath(const QString& path);

private:
    ThumbnailLoader& loader_;
};

} // namespace quorv
