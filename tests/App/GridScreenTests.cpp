// The clip grid, its covers, the clip page and the folder drop in the real window (Xvfb):
// screenshots of each state, the hover row, a real drag of a cover, a prepared clip playing
// in the page's player, Escape, the notes editor, and folder drags over the window.
#include "DragGesture.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "ModelWindow.h"
#include "Screenshot.h"
#include "TestClips.h"
#include "WindowScene.h"

#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/TempDir.h"

#include <QClipboard>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlProperty>
#include <QtTest>

namespace quorv {

// Every slot declares its library before its window, so the window and its model are destroyed
// first, while the storage still exists.
class GridScreenTests : public QObject {
    Q_OBJECT

private slots:
    void archiveGridAndHoveredCover();
    void searchWithoutResults();
    void coverDragCarriesOnlyTheClip();
    void clipPagePlaysAndCloses();
    void offlineSourceAndMissingClip();
    void folderDragsOverTheWindow();
};

namespace {

const QString kArea = QStringLiteral("grid");

// A library of two prepared clips of its own (its footage can be taken away).
struct OwnLibrary {
    test::GeneratedLibrary library;
    // Both clips come from the same generated file and differ in path: one at the root, one in a
    // subfolder. Scanning has to come before preparing, which works on the clips the scan found.
    OwnLibrary()
    {
        library.addFile(test::greyLevelClip().toStdString(), "Harbour.mp4");
        library.addFile(test::greyLevelClip().toStdString(), "Day 2/Portrait.mp4");
        library.scan();
        library.prepare();
    }
};

using Window = test::ModelWindow;

// Walks the visual children, because items that a view creates from a delegate need not be its
// QObject children and findChildren could miss them. The pointers hold until the view remakes its
// covers, so they are looked up afresh after a change.
QList<QQuickItem*> covers(test::WindowScene& scene)
{
    QList<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == QStringLiteral("clipCover") && test::WindowScene::shown(item))
            found.append(item);
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(scene.window().contentItem());
    return found;
}

// Searches depth first, starting with the item itself, and returns null when nothing matches.
QQuickItem* child(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = child(c, objectName))
            return found;
    return nullptr;
}

// How many pixels of the rectangle are not (nearly) black.
int litPixels(const QImage& image, QRect rect)
{
    // Every second pixel is sampled in both directions, so a fully lit area of 200 × 100 counts
    // 5,000, not 20,000.
    int lit = 0;
    // Keeps the loops inside the image, as a rectangle reaching past its edge would read invalid
    // pixels.
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2)
            if (qGray(image.pixel(x, y)) > 24)
                ++lit;
    return lit;
}

} // namespace

void GridScreenTests::archiveGridAndHoveredCover()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    QTRY_COMPARE_WITH_TIMEOUT(covers(scene).size(), 3, 10'000);
    QVERIFY(scene.shownTexts().contains(QStringLiteral("3 CLIPS")));
    QVERIFY(!scene.shownTexts().join('|').contains(QStringLiteral("Show more")));
    QTest::qWait(500); // the stills arrive
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("archive-grid")));

    QQuickItem* cover = covers(scene).first();
    QQuickItem* actions = child(cover, QStringLiteral("actionRow"));
    QQuickItem* arrow = child(cover, QStringLiteral("coverArrow"));
    QVERIFY(actions && arrow);
    // Kept to show that the card does not grow when the hover row appears, which would shift the
    // rows below it.
    const qreal height = cover->height();
    // The row is checked by opacity because it fades in and out; the play symbol switches its
    // visibility instead.
    QCOMPARE(actions->opacity(), 0.0);
    QVERIFY(!child(cover, QStringLiteral("hoverPlay"))->isVisible());
    QTest::mouseMove(&scene.window(), cover->mapToScene(QPointF(cover->width() / 2, cover->width() / 2)).toPoint());
    QTRY_COMPARE(actions->opacity(), 1.0);
    QVERIFY(child(cover, QStringLiteral("hoverPlay"))->isVisible());
    QCOMPARE(cover->height(), height);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("hovered-cover")));
    // The bottom right corner lies off the first cover, so the hover ends.
    QTest::mouseMove(&scene.window(), QPoint(scene.window().width() - 5, scene.window().height() - 5));
    QTRY_COMPARE(actions->opacity(), 0.0);
    QVERIFY(!child(cover, QStringLiteral("hoverPlay"))->isVisible());
    QCOMPARE(cover->height(), height);
    QVERIFY(scene.missingSymbols().isEmpty());
}

void GridScreenTests::searchWithoutResults()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    window.model().setSearchQuery(QStringLiteral("zebra-crossing-nowhere"));
    // Both conditions are needed: a list that is empty while a search still runs says nothing
    // about this query.
    QTRY_VERIFY_WITH_TIMEOUT(!window.model().searching() && window.model().visibleClips().empty(), 10'000);
    test::WindowScene& scene = *window.scene;
    QTRY_VERIFY(scene.shownTexts().contains(QStringLiteral("No matching clips")));
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Clear search and filters")));
    QVERIFY(!scene.shownTexts().contains(QStringLiteral("FOOTAGE DURATION")));
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("search-without-results")));
    QVERIFY(scene.missingSymbols().isEmpty());
}

void GridScreenTests::coverDragCarriesOnlyTheClip()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    QTRY_COMPARE_WITH_TIMEOUT(covers(scene).size(), 3, 10'000);
    // A strip across the bottom of the window, y 680 to 800, with a high z so that it lies over
    // its siblings, records what a drag delivers. The gesture ends at y 740, in its middle.
    QQuickItem* target = scene.create(R"(
        DropArea {
            property var formats: []
            property string payload: ""
            x: 0; y: 680; width: 1280; height: 120; z: 100
            onDropped: (drop) => { formats = drop.formats; payload = drop.text; drop.accept(Qt.CopyAction) }
        })");
    QVERIFY(target);
    QQuickItem* cover = covers(scene).first();
    // The cover's own payload is the expected text. If the item has no name label inside, the id
    // stays empty and the next check fails.
    const QString id = child(cover, QStringLiteral("coverName")) ? cover->property("cover").toMap().value("payload").toString() : QString();
    QVERIFY(id.startsWith(QStringLiteral("quorv-clip:")));

    const QPoint start = cover->mapToScene(QPointF(cover->width() / 2, cover->width() / 2)).toPoint();
    const QPoint end(scene.window().width() / 2, 740);
    // The drag starts once the card's picture is grabbed: the pointer waits at the end
    // until then, however long a loaded machine takes.
    const QQmlProperty dragging(cover, QStringLiteral("Drag.active"), qmlContext(cover));
    test::DragGesture gesture(scene.window(), start, end, [&] { return dragging.read().toBool(); });
    QVERIFY(gesture.run());
    QTRY_COMPARE_WITH_TIMEOUT(target->property("payload").toString(), id, 5'000);
    // Plain text as the single format means that the drag offers no file URL to other programs.
    QCOMPARE(target->property("formats").toStringList(), QStringList{QStringLiteral("text/plain")});
    // The press that begins a drag must not also open the clip.
    QVERIFY(!window.model().selectedClipID());
}

void GridScreenTests::clipPagePlaysAndCloses()
{
    OwnLibrary own;
    Window window(own.library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const Clip* harbour = model.snapshot().clip(own.library.clipID("Harbour.mp4"));
    QVERIFY(harbour);
    model.openClip(*harbour);
    // The player is waited for, as it need not exist yet when openClip() returns.
    QTRY_VERIFY_WITH_TIMEOUT(model.player() != nullptr, 10'000);
    QTRY_VERIFY(scene.item(QStringLiteral("clipDetail")) != nullptr);
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Harbour")));
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Show in File Manager")));
    QVERIFY(scene.shownTexts().contains(QStringLiteral("12 frames")));

    // The slider moves the start field at once.
    QQuickItem* startField = scene.item(QStringLiteral("rangeStartField"));
    QVERIFY(startField);
    model.setRangeStart(1.5);
    // The expected text goes through the locale, since a German one, for example, would show 1,5.
    QCOMPARE(startField->property("text").toString(), QLocale().toString(1.5));

    // An empty range shows the rule and cannot be inspected.
    model.setRangeEnd(1.5);
    QTRY_VERIFY(test::WindowScene::shown(scene.item(QStringLiteral("rangeMessage"))));
    QVERIFY(!scene.item(QStringLiteral("inspectRange"))->isEnabled());
    model.setRangeEnd(3);
    QTRY_VERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("rangeMessage"))));
    QVERIFY(scene.item(QStringLiteral("inspectRange"))->isEnabled());

    // Copying part of a metadata value copies exactly that part.
    QQuickItem* value = scene.item(QStringLiteral("metadataValue"));
    QVERIFY(value);
    QCOMPARE(value->property("text").toString(), QStringLiteral("Harbour.mp4"));
    // Positions 2 up to but not including 7 of Harbour.mp4 are r, b, o, u and r.
    QVERIFY(QMetaObject::invokeMethod(value, "select", Q_ARG(int, 2), Q_ARG(int, 7)));
    QVERIFY(QMetaObject::invokeMethod(value, "copy"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("rbour"));

    model.player()->play();
    QQuickItem* player = scene.item(QStringLiteral("clipPlayer"));
    QVERIFY(player);
    // A moving position shows that playback runs, and the lit pixels below show that frames are
    // painted; either could work without the other.
    QTRY_VERIFY_WITH_TIMEOUT(model.position() > 0.5, 10'000);
    // The bottom 40 pixels are left out so that nothing drawn there passes for the picture.
    const QRect area = player->mapRectToScene(QRectF(0, 0, player->width(), player->height() - 40)).toRect();
    // QTRY evaluates its condition again at each try, so each try grabs a new image of the window.
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(scene.window().grabWindow(), area) > 100, 5'000);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("clip-page-playing")));

    // Notes typed and not saved are gone after reopening; another clip refills the editor.
    QQuickItem* notes = scene.item(QStringLiteral("notesEditor"));
    QVERIFY(notes);
    notes->setProperty("text", QStringLiteral("unsaved words"));
    const Clip* portrait = model.snapshot().clip(own.library.clipID("Day 2/Portrait.mp4"));
    model.openClip(*portrait);
    QTRY_VERIFY(scene.shownTexts().contains(QStringLiteral("Portrait")));
    // The editor is looked up at each try, because opening another clip may replace the item that
    // the earlier pointer refers to. An empty text shows that the unsaved words were not carried
    // over to the other clip.
    QTRY_VERIFY(scene.item(QStringLiteral("notesEditor")) && scene.item(QStringLiteral("notesEditor"))->property("text").toString().isEmpty());

    // Escape closes the clip.
    scene.item(QStringLiteral("clipDetail"))->forceActiveFocus();
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!model.selectedClipID());
    QVERIFY(scene.missingSymbols().isEmpty());
}

void GridScreenTests::offlineSourceAndMissingClip()
{
    OwnLibrary own;
    Window window(own.library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    // Renaming the footage folder stands in for a drive taken away: the catalogue still lists the
    // clips while their originals are gone from the known path.
    const std::filesystem::path moved = own.library.footage().string() + ".away";
    std::filesystem::rename(own.library.footage(), moved);
    model.selectLibrary(QString::fromStdString(own.library.rootID()), std::nullopt);
    // Has the model look at its sources again instead of waiting for it to notice the change.
    model.recoverSources();
    QTRY_VERIFY_WITH_TIMEOUT(model.selectedRoot() && !model.selectedRoot()->available, 20'000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.shownTexts().contains(QStringLiteral("Reconnect")), 10'000);
    // Covers are remade as the library reloads: each look reads them anew.
    const auto firstCover = [&] { return covers(scene).isEmpty() ? nullptr : covers(scene).first(); };
    // The source turning unavailable and the covers losing their playable state can come at
    // different moments, so each has its own wait.
    QTRY_VERIFY_WITH_TIMEOUT(firstCover() && !firstCover()->property("cover").toMap().value("playable").toBool(), 10'000);
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("offline-source")));

    // The picture still opens the clip; its page says why it cannot play.
    scene.click(child(firstCover(), QStringLiteral("coverPicture")));
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("clipDetail")) != nullptr, 10'000);
    QVERIFY(!scene.item(QStringLiteral("showInFileManager"))->isEnabled());
    QTest::qWait(300);
    // The pause gives a late notice time to arrive before this shows that opening a missing clip
    // raises none.
    QCOMPARE(model.message(), std::nullopt);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("missing-clip-page")));
    std::filesystem::rename(moved, own.library.footage());
    QVERIFY(scene.missingSymbols().isEmpty());
}

void GridScreenTests::folderDragsOverTheWindow()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    test::TempDir folders;
    for (const char* name : {"one", "two", "three"})
        std::filesystem::create_directory(folders / name);
    // Drag and drop events keep just a pointer to this data, so it has to outlive the last of
    // them.
    QMimeData folderData;
    folderData.setUrls({QUrl::fromLocalFile(QString::fromStdString((folders / "one").string())),
                        QUrl::fromLocalFile(QString::fromStdString((folders / "two").string())),
                        QUrl::fromLocalFile(QString::fromStdString((folders / "three").string()))});
    QQuickItem* outline = scene.item(QStringLiteral("dropOutline"));
    QVERIFY(outline);
    QVERIFY(!outline->isVisible());
    const QPoint centre(scene.window().width() / 2, scene.window().height() / 2);

    // Plain text (a clip or shot drag) does not light the window.
    QMimeData textData;
    textData.setText(QStringLiteral("quorv-clip:X"));
    QDragEnterEvent textEnter(centre, Qt::CopyAction, &textData, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&scene.window(), &textEnter);
    QVERIFY(!outline->isVisible());
    // Ends the text drag, so that the folder drag below starts from a clean state.
    QDragLeaveEvent textLeave;
    QCoreApplication::sendEvent(&scene.window(), &textLeave);

    QDragEnterEvent enter(centre, Qt::CopyAction, &folderData, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&scene.window(), &enter);
    QTRY_VERIFY(outline->isVisible());
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("drop-outline")));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&scene.window(), &leave);
    QTRY_VERIFY(!outline->isVisible());

    const std::size_t roots = model.snapshot().snapshot().roots.size();
    // Qt Quick settles which items take part in a drag when it enters, so a drop without an enter
    // before it would reach nobody.
    QDragEnterEvent again(centre, Qt::CopyAction, &folderData, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&scene.window(), &again);
    QDropEvent drop(centre, Qt::CopyAction, &folderData, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&scene.window(), &drop);
    // The drop is accepted at once, while the folder joins the library later, after its check;
    // hence the long wait on the next line.
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(model.snapshot().snapshot().roots.size() == roots + 1, 20'000);
    // The new source is at the end of the list, and of the three dropped folders it is the first.
    QCOMPARE(model.snapshot().snapshot().roots.back().path, (folders / "one").string());
    QTRY_VERIFY(!outline->isVisible());
}

} // namespace quorv

// QTEST_MAIN creates a GUI application, which the windows, the clipboard and the synthetic input
// need.
QTEST_MAIN(quorv::GridScreenTests)
#include "GridScreenTests.moc"
