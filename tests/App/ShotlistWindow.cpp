/*
 * Lets tests drive the shotlist pages of an application window: shotlists are written through the
 * model's catalogue, and the scene is then polled until its items match. start() has to succeed
 * before anything that looks up items, because it sets the scene pointer those lookups
 * dereference. Items are found by object name in the window's item tree. Drags are simulated by
 * sending Qt drag events straight to the window, with one mime payload shared by the whole enter,
 * move and drop sequence.
 */
#include "ShotlistWindow.h"

#include "OrganisationSupport.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>

namespace quorv::test {

namespace {

// Walks depth first, adding a parent before its children, so callers that take the first match get
// the outermost one on a branch. The item must not be null.
void collect(QQuickItem* item, const QString& objectName, std::vector<QQuickItem*>& found)
{
    if (item->objectName() == objectName)
        found.push_back(item);
    for (QQuickItem* child : item->childItems())
        collect(child, objectName, found);
}

} // namespace

std::vector<QQuickItem*> itemsNamed(QQuickItem* root, const QString& objectName)
{
    std::vector<QQuickItem*> found;
    collect(root, objectName, found);
    return found;
}

ShotlistWindow::ShotlistWindow()
{
    setup.library = std::make_unique<LibraryCopy>(shotlistFootage());
}

bool ShotlistWindow::start()
{
    AppModelOptions options = modelOptions(setup.storage());
    options.mutePlayers = true;
    if (!setup.start(options))
        return false;
    scene_ = setup.window();
    return true;
}

std::string ShotlistWindow::makeShotlist(const std::string& title, const std::vector<std::string>& files)
{
    Catalogue& catalogue = model().catalogue();
    const std::string id = catalogue.createShotlist(title, std::nullopt);
    for (const std::string& file : files) {
        if (file.empty()) {
            // An empty file name yields a shot with no clip, spanning 0 to 3.
            catalogue.addShot(id, std::nullopt, 0, 3, std::nullopt, std::nullopt, "", std::nullopt);
            continue;
        }
        const Clip clip = snapshotClip(model(), shotlistClip(file));
        // The end is capped by the clip's length: a duration of 1.5 gives 1.5, while 10 gives 3.
        // Frames are fetched only when there is a cover path, as front() needs a non-empty list.
        catalogue.addShot(id, clip.id, 0, std::min(clip.duration, 3.0), std::nullopt, std::nullopt, "",
                          clip.coverPath ? std::optional(catalogue.frames(clip.id).front()) : std::nullopt);
    }
    bool refreshed = false;
    model().refreshOrganization([&refreshed] { refreshed = true; });
    // The callback writes to a local by reference, so this function must not return while it is
    // pending. On timeout qFatal ends the process instead.
    if (!QTest::qWaitFor([&] { return refreshed; }, 60'000))
        qFatal("the organisation data did not refresh");
    return id;
}

std::vector<std::string> ShotlistWindow::shotIDs(const std::string& shotlistID)
{
    std::vector<std::string> ids;
    for (const ShotEntry& shot : model().catalogue().shots(shotlistID))
        ids.push_back(shot.id);
    return ids;
}

bool ShotlistWindow::showPage()
{
    model().navigate(LibraryPage::Shotlists);
    return QTest::qWaitFor([&] { return scene_->item(QStringLiteral("shotlistsView")) != nullptr; }, 10'000);
}

bool ShotlistWindow::openEditor(const std::string& shotlistID)
{
    model().openShotlist(QString::fromStdString(shotlistID));
    const std::size_t count = model().catalogue().shots(shotlistID).size();
    // Both the row's count and the number of tiles must match, since the row can know its count
    // before its tiles exist. An empty shotlist still needs the row, with count 0.
    return QTest::qWaitFor(
        [&] {
            QQuickItem* row = scene_->item(QStringLiteral("shotRow"));
            return scene_->item(QStringLiteral("shotlistDetail")) && row
                && row->property("count").toInt() == int(count) && items(QStringLiteral("shotTile")).size() == count;
        },
        10'000);
}

QQuickItem* ShotlistWindow::tile(const std::string& shotID)
{
    for (QQuickItem* item : items(QStringLiteral("shotTile")))
        if (item->property("shotID").toString() == QString::fromStdString(shotID))
            return item;
    return nullptr;
}

QQuickItem* ShotlistWindow::zoneBefore(const std::string& shotID)
{
    // The shot ID is held by the zone's parent, not by the zone itself.
    for (QQuickItem* zone : items(QStringLiteral("insertionZone")))
        if (zone->parentItem()->property("before").toString() == QString::fromStdString(shotID))
            return zone;
    return nullptr;
}

QQuickItem* ShotlistWindow::endZone()
{
    // Insertion zones share one object name, so the search is narrowed to the end slot first.
    QQuickItem* slot = scene_->item(QStringLiteral("endZone"));
    return slot ? child(slot, QStringLiteral("insertionZone")) : nullptr;
}

QQuickItem* ShotlistWindow::child(QQuickItem* item, const QString& objectName)
{
    if (!item)
        return nullptr;
    // The search includes the item itself, not just its descendants.
    std::vector<QQuickItem*> found;
    collect(item, objectName, found);
    return found.empty() ? nullptr : found.front();
}

std::vector<QQuickItem*> ShotlistWindow::items(const QString& objectName)
{
    return itemsNamed(scene_->window().contentItem(), objectName);
}

SyntheticDrag::SyntheticDrag(QQuickWindow& window, const std::optional<QString>& text) : window_(window)
{
    // Only a missing text selects the file URL; an empty string still counts as text.
    if (text)
        data_.setText(*text);
    else
        data_.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mov"))});
}

QPoint SyntheticDrag::centre(QQuickItem* item)
{
    // Scene coordinates are what events sent to the window need. An unscaled 100 by 40 item at
    // (10, 20) gives (60, 40).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool SyntheticDrag::enter(QQuickItem* item)
{
    QDragEnterEvent event(centre(item), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton, {});
    // sendEvent delivers synchronously, so the accepted flag is final when it returns.
    QCoreApplication::sendEvent(&window_, &event);
    return event.isAccepted();
}

bool SyntheticDrag::move(QQuickItem* item)
{
    QDragMoveEvent event(centre(item), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window_, &event);
    return event.isAccepted();
}

void SyntheticDrag::leave()
{
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(&window_, &event);
}

bool SyntheticDrag::drop(QQuickItem* item)
{
    QDropEvent event(centre(item), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window_, &event);
    // A refused event can still carry a proposed action, so refusal is recorded explicitly as
    // IgnoreAction.
    action_ = event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    return event.isAccepted();
}

} // namespace quorv::test
