// The window over a copy of the shotlist footage, for the shotlist views' tests: shotlists made
// straight in the catalogue, the editor opened, the items of the shot row found, and plain
// text drags made of synthetic drag events.
#pragma once

#include "ShotlistFootage.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include <QMimeData>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorv::test {

class ShotlistWindow {
public:
    ShotlistWindow();

    // Starts the model and shows the window; false on time-out.
    bool start();
    AppModel& model() { return setup.model(); }
    WindowScene& scene() { return *scene_; }

    // A shotlist titled `title` whose entries are the clips of those files, "" for an open
    // space (made as the editor makes one), each from its start, at most 3 s; the model shows
    // it once this returns. Returns its id.
    std::string makeShotlist(const std::string& title, const std::vector<std::string>& files);
    // The entry ids of the shotlist as stored.
    std::vector<std::string> shotIDs(const std::string& shotlistID);
    // Opens the shotlist on the Shotlists page and waits for its editor and its shot row.
    bool openEditor(const std::string& shotlistID);
    // Shows the Shotlists page and waits for it.
    bool showPage();

    // The shot row's tile of the entry, the zone before it, the zone at the end.
    QQuickItem* tile(const std::string& shotID);
    QQuickItem* zoneBefore(const std::string& shotID);
    QQuickItem* endZone();
    // The tile's (or the editor's) child item of that name.
    static QQuickItem* child(QQuickItem* item, const QString& objectName);
    // Every item of that name under the window's root, in tree order.
    std::vector<QQuickItem*> items(const QString& objectName);

    WindowSetup setup{true};

private:
    std::unique_ptr<WindowScene> scene_;
};

// Every item of that name under the root, in tree order.
std::vector<QQuickItem*> itemsNamed(QQuickItem* root, const QString& objectName);

// A drag of one text, or of file URLs only, delivered to the window as synthetic events.
class SyntheticDrag {
public:
    SyntheticDrag(QQuickWindow& window, const std::optional<QString>& text);
    // Enters at the item's centre; true when a target accepted the drag.
    bool enter(QQuickItem* item);
    bool move(QQuickItem* item);
    void leave();
    // Drops at the item's centre; true when the drop was taken.
    bool drop(QQuickItem* item);
    Qt::DropAction dropAction() const { return action_; }

private:
    static QPoint centre(QQuickItem* item);

    QQuickWindow& window_;
    QMimeData data_;
    Qt::DropAction action_ = Qt::IgnoreAction;
};

} // namespace quorv::test
