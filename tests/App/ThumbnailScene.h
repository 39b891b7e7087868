// A window over a QML engine that serves the "thumbnail" and "symbol" images the way the
// application does, for tests of views that draw stills.
#pragma once

#include "App/Model/ThumbnailLoader.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace quorv {
class SymbolImageProvider;
}

namespace quorv::test {

class ThumbnailScene {
public:
    explicit ThumbnailScene(ThumbnailLoader::Options options = {}, QSize windowSize = {640, 480});
    ~ThumbnailScene();

    // An item made from QML text (imports QtQuick and Quorvane are added), placed in the
    // window; nullptr (with a warning) when the text does not build.
    QQuickItem* add(const QByteArray& qml);

    ThumbnailLoader& loader() { return loader_; }
    QQuickWindow& window() { return *window_; }
    // Symbols that had no file (a view test fails on any).
    QStringList missingSymbols() const;

private:
    ThumbnailLoader loader_;
    QQmlEngine engine_;
    SymbolImageProvider* symbols_; // owned by the engine
    std::unique_ptr<QQuickWindow> window_;
    std::vector<std::unique_ptr<QQuickItem>> items_;
};

} // namespace quorv::test
