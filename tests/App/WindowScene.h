// The main window over a real model and an update manager (the test's, or one of the
// scene's own over the shipped release configuration), loaded as the application loads it
// (the same engine set-up), with look-ups of its items by objectName, the texts it shows, clicks, and the
// symbols it asked for that had no file.
#pragma once

#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/UpdateManager.h"
#include "App/Platform/DesktopServices.h"

#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace quorv {
class SymbolImageProvider;
}

namespace quorv::test {

class WindowScene {
public:
    WindowScene(AppModel& model, ThumbnailLoader& thumbnails, UpdateManager* updates = nullptr);
    ~WindowScene();

    QQuickWindow& window() { return *window_; }
    // The first object of that name: a QML object of the window, or an item under its root
    // (list delegates and popups included). Null when there is none.
    QObject* find(const QString& objectName) const;
    QQuickItem* item(const QString& objectName) const;
    // Every item of that name under the window's root (or under `root`), in tree order.
    QList<QQuickItem*> items(const QString& objectName) const;
    static QList<QQuickItem*> items(QQuickItem* root, const QString& objectName);
    // Whether the item and all its ancestors are visible.
    static bool shown(const QQuickItem* item);
    // The texts of the visible Text-like items under the window's root (or under `root`), in
    // tree order.
    QStringList shownTexts() const;
    static QStringList shownTexts(const QQuickItem* root);
    // Clicks the item's centre (or the point in item coordinates).
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void click(QQuickItem* item, QPointF point, Qt::MouseButton button = Qt::LeftButton);
    // An item made from QML text (after "import QtQuick", "import QtQuick.Controls" and
    // "import Quorvane"), placed in the window's root; the scene owns it. `properties` are
    // set as it is created (required ones included).
    QQuickItem* create(const QByteArray& qml, const QVariantMap& properties = {});
    // Symbol names asked for that had no file.
    QStringList missingSymbols() const;

private:
    // Declared before the engine: the window goes first.
    std::unique_ptr<DesktopServices> desktop_;
    std::unique_ptr<UpdateManager> updates_;
    QQmlApplicationEngine engine_;
    SymbolImageProvider* symbols_ = nullptr;
    QQuickWindow* window_ = nullptr;
    std::vector<std::unique_ptr<QQuickItem>> created_;
};

} // namespace quorv::test
