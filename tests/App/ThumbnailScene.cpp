/*
 * Shows a black window over a QML engine whose image providers draw on the scene's own loader and
 * symbol folders, and turns QML snippets into items in that window. An item gets its visual place
 * from the window, while its lifetime stays with the scene.
 */
#include "ThumbnailScene.h"

#include "App/Model/SymbolImageProvider.h"
#include "App/Model/ThumbnailImageProvider.h"

#include <QQmlComponent>

namespace quorv::test {

ThumbnailScene::ThumbnailScene(ThumbnailLoader::Options options, QSize windowSize)
    : loader_(std::move(options)), symbols_(new SymbolImageProvider(symbolFolders(QUORV_RESOURCES_DIR)))
{
    engine_.addImportPath(QStringLiteral("qrc:/"));
    engine_.addImageProvider(QStringLiteral("thumbnail"), new ThumbnailImageProvider(loader_));
    engine_.addImageProvider(QStringLiteral("symbol"), symbols_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setColor(Qt::black);
    window_->resize(windowSize);
    window_->show();
}

ThumbnailScene::~ThumbnailScene()
{
    // Items go while their window still exists, and both go before the engine and loader members.
    items_.clear();
    window_.reset();
}

QQuickItem* ThumbnailScene::add(const QByteArray& qml)
{
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quorvane\n" + qml, QUrl(QStringLiteral("qrc:/scene.qml")));
    QObject* object = component.create();
    auto* item = qobject_cast<QQuickItem*>(object);
    // A root that is no QQuickItem is deleted here; after a failed build the pointer is null and
    // the delete does nothing.
    if (!item) {
        qWarning() << component.errorString();
        delete object;
        return nullptr;
    }
    item->setParentItem(window_->contentItem());
    items_.emplace_back(item);
    return item;
}

QStringList ThumbnailScene::missingSymbols() const
{
    return symbols_->missing();
}

} // namespace quorv::test
