/*
 * Loads the main QML window in an engine of its own, shows it and waits until it is exposed, then
 * finds, reads and clicks its items. Look-ups by name try the QObject tree first and the visual
 * item tree second, since delegates need not be QObject children of the window. Construction
 * aborts the program if no window loads, so the other methods use window_ unchecked.
 */
#include "WindowScene.h"

#include "App/Model/SymbolImageProvider.h"
#include "App/Model/WindowEngine.h"

#include <QQmlComponent>
#include <QtTest>

#include <functional>

namespace quorv::test {

namespace {

// Depth first, the item before its children, so the first match in tree order wins. Hidden items
// are found too.
QQuickItem* findItem(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

void collectItems(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
{
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collectItems(child, objectName, found);
}

// A hidden item ends the walk for its whole subtree. Asking for "textFormat" as well as "text"
// leaves out controls such as buttons, whose label item would otherwise add the same text twice.
void collectTexts(const QQuickItem* item, QStringList& texts)
{
    if (!item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && item->metaObject()->indexOfProperty("textFormat") >= 0)
        texts.append(text.toString());
    for (const QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

WindowScene::~WindowScene()
{
    // Created items go while the engine that made them and the window they hang in still exist.
    created_.clear();
}

WindowScene::WindowScene(AppModel& model, ThumbnailLoader& thumbnails, UpdateManager* updates)
{
    if (!updates) {
        desktop_ = std::make_unique<DesktopServices>(QDBusConnection::sessionBus());
        UpdateManager::Options options = UpdateManager::defaultOptions();
        options.configurationFile = std::filesystem::path(QUORV_RESOURCES_DIR) / "ReleaseConfiguration.json";
        updates_ = std::make_unique<UpdateManager>(*desktop_, std::move(options));
        updates = updates_.get();
    }
    symbols_ = &prepareWindowEngine(engine_, thumbnails, QUORV_RESOURCES_DIR);
    // Must precede load(): initial properties reach only the objects created after they are set.
    engine_.setInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("updates"), QVariant::fromValue(updates)}});
    engine_.load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
    if (!engine_.rootObjects().isEmpty())
        window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().constFirst());
    if (!window_)
        qFatal("The main window did not load.");
    window_->show();
    window_->requestActivate();
    if (!QTest::qWaitForWindowExposed(window_))
        qWarning("The main window was not exposed.");
}

QObject* WindowScene::find(const QString& objectName) const
{
    if (QObject* object = window_->findChild<QObject*>(objectName))
        return object;
    return findItem(window_->contentItem(), objectName);
}

QQuickItem* WindowScene::item(const QString& objectName) const
{
    // An object of that name that is not an item fails the cast, and the search goes on in the
    // visual tree.
    if (auto* found = qobject_cast<QQuickItem*>(window_->findChild<QObject*>(objectName)))
        return found;
    return findItem(window_->contentItem(), objectName);
}

QList<QQuickItem*> WindowScene::items(const QString& objectName) const
{
    return items(window_->contentItem(), objectName);
}

QList<QQuickItem*> WindowScene::items(QQuickItem* root, const QString& objectName)
{
    QList<QQuickItem*> found;
    collectItems(root, objectName, found);
    return found;
}

bool WindowScene::shown(const QQuickItem* item)
{
    // A null item skips the loop and gives true.
    for (; item; item = item->parentItem())
        if (!item->isVisible())
            return false;
    return true;
}

QStringList WindowScene::shownTexts() const
{
    return shownTexts(window_->contentItem());
}

QStringList WindowScene::shownTexts(const QQuickItem* root)
{
    QStringList texts;
    collectTexts(root, texts);
    return texts;
}

void WindowScene::click(QQuickItem* item, Qt::MouseButton button)
{
    click(item, QPointF(item->width() / 2, item->height() / 2), button);
}

void WindowScene::click(QQuickItem* item, QPointF point, Qt::MouseButton button)
{
    // Mouse events take window coordinates, hence the mapping from the item's own.
    QTest::mouseClick(window_, button, {}, item->mapToScene(point).toPoint());
}

QQuickItem* WindowScene::create(const QByteArray& qml, const QVariantMap& properties)
{
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Quorvane\n" + qml,
                      QUrl(QStringLiteral("qrc:/scene.qml")));
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        qWarning() << component.errorString();
        delete object;
        return nullptr;
    }
    // This sets the visual parent only; created_ keeps the ownership.
    item->setParentItem(window_->contentItem());
    created_.emplace_back(item);
    return item;
}

QStringList WindowScene::missingSymbols() const
{
    return symbols_->missing();
}

} // namespace quorv::test
