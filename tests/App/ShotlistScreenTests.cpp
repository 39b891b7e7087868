// The Shotlists page and the shotlist editor in the real window under Xvfb: screenshots of the
// empty page, the overview, the empty editor and an editor with shots, details and inspector;
// real drags of a shot's handle and of candidate tiles with the mouse; drags to and from
// another application (DragPeer) over the X display's drag protocol.
#include "DragGesture.h"
#include "OrganisationSupport.h"
#include "Screenshot.h"
#include "ShotlistFootage.h"
#include "ShotlistWindow.h"

#include <QProcess>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QtTest>

namespace quorv {

class ShotlistScreenTests : public QObject {
    Q_OBJECT

private slots:
    void pageAndEditorScreenshots();
    void handleDragsReorderTheRow();
    void candidateDragsReplaceOrAppend();
    void dragsToAndFromAnotherApplication();
};

namespace {

const QString kArea = QStringLiteral("shotlists");

// The result is in scene coordinates, rounded to whole pixels: a 40 by 20 item at (100, 50) gives
// (120, 60). An item that moves later needs a new call.
QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem* handleOf(QQuickItem* tile)
{
    return test::ShotlistWindow::child(tile, QStringLiteral("shotDragHandle"));
}

// Read by name: without such a property the invalid QVariant gives false, so a renamed property
// shows up as a zone that stays unlit, not as a build error.
bool targeted(QQuickItem* zone)
{
    return zone->property("targeted").toBool();
}

std::vector<std::string> currentIDs(AppModel& model)
{
    std::vector<std::string> ids;
    for (const ShotEntry& shot : model.currentShots())
        ids.push_back(shot.id);
    return ids;
}

// The other application, started; killed if still running at the end.
class Peer {
public:
    // start() does not wait for the program; callers learn of its progress through said().
    // Standard error is passed on to the test's own, which keeps it out of output().
    explicit Peer(const QStringList& arguments)
    {
        process_.setProgram(QStringLiteral(QUORV_DRAG_PEER));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    // Waiting after the kill lets the process end before QProcess is destroyed and before the next
    // Peer is placed at the same spot.
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
    // Waits until it printed the line.
    bool said(const QString& line, int timeoutMs = 20'000)
    {
        // Output is gathered across calls, so a line that came together with an earlier one is
        // still found. qWaitFor keeps handling events while it polls, and this window needs them
        // to answer a drag from the other process.
        return QTest::qWaitFor(
            [&] {
                output_ += QString::fromUtf8(process_.readAllStandardOutput());
                return output_.split('\n').contains(line);
            },
            timeoutMs);
    }
    // Writes the line to its standard input.
    void tell(const QString& line) { process_.write((line + QLatin1Char('\n')).toUtf8()); }
    const QString& output() const { return output_; }

private:
    QProcess process_;
    QString output_;
};

// Where in the window a drag from another application was last answered (none once it left).
class DragWatch : public QObject {
public:
    explicit DragWatch(QWindow& window) { window.installEventFilter(this); }
    // False while no drag position is stored. The area has to be in window coordinates, as the
    // event positions are.
    bool over(const QRect& area) const { return last_ && area.contains(*last_); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Leaving or
        // dropping clears the position; without that, over() would stay true for a drag that has
        // ended.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            last_ = static_cast<QDragMoveEvent*>(event)->position().toPoint();
        else if (event->type() == QEvent::DragLeave || event->type() == QEvent::Drop)
            last_.reset();
        // Returning false passes the event on to the window, which still has to answer it.
        return false;
    }

private:
    std::optional<QPoint> last_;
};

} // namespace

void ShotlistScreenTests::pageAndEditorScreenshots()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    test::WindowScene& scene = window.scene();
    QVERIFY(window.showPage());
    QTRY_VERIFY(scene.item(QStringLiteral("paperTile")));
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlists-empty")));

    const std::string collection = model.catalogue().createCollection("Coast");
    model.catalogue().createShotlist("Harbour morning", collection);
    const std::string empty = window.makeShotlist("Still to shoot", {});
    const std::string list = window.makeShotlist("Beach day", {"Beach_02.mov", "", "Ten.mp4", "A001.mov", "Diary.mp4", "Ten.mp4"});
    QTRY_COMPARE(window.items(QStringLiteral("shotlistCard")).size(), std::size_t(3));
    QTest::qWait(300); // the stills arrive
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlists-overview")));

    QVERIFY(window.openEditor(empty));
    // The footage library has six files and five are prepared; the expected count is that of the
    // prepared ones.
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(5));
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlist-editor-empty")));

    QVERIFY(window.openEditor(list));
    const std::vector<std::string> ids = window.shotIDs(list);
    model.catalogue().annotateShot(ids[0], "Establish", "Wide, from the pier");
    QVERIFY(test::settle(model));
    // The annotation was written to the catalogue, past the model, so a refresh brings role and
    // notes into the model before the picture is taken. The callback marks its end.
    bool refreshed = false;
    model.refreshOrganization([&refreshed] { refreshed = true; });
    QTRY_VERIFY(refreshed);
    scene.click(scene.item(QStringLiteral("detailsSwitch")));
    scene.click(test::ShotlistWindow::child(window.tile(ids[0]), QStringLiteral("shotBodyArea")));
    QTRY_VERIFY(scene.item(QStringLiteral("shotInspector")));
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlist-editor")));
    QVERIFY(scene.missingSymbols().isEmpty());
}

// With shots A, B, C the first drag puts C before A and gives C, A, B; the second drops C on the
// end zone and gives A, B, C again, which is why the last comparison is with the ids as first
// read.
void ShotlistScreenTests::handleDragsReorderTheRow()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Reorder", {"Beach_02.mov", "A001.mov", "Ten.mp4"});
    const std::vector<std::string> ids = window.shotIDs(list);
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();

    // C's handle onto the zone before A: the zone is lit in the accent while the drag hovers.
    QQuickItem* handle = handleOf(window.tile(ids[2]));
    QQuickItem* zone = window.zoneBefore(ids[0]);
    QVERIFY(handle && zone);
    test::DragGesture toFront(scene.window(), centreOf(handle), centreOf(zone), [&] { return targeted(zone); });
    QImage midDrag;
    // The picture has to be taken before the release, since the drop takes the highlight away.
    toFront.beforeRelease([&] { midDrag = scene.window().grabWindow(); });
    QVERIFY(toFront.run());
    QVERIFY(test::saveScreenshot(midDrag, kArea, QStringLiteral("shotlist-drag-highlight")));
    // Two pixels are cut from each side to sample the fill and not its edge. A 24 by 60 zone at
    // the origin is sampled at (2, 2), (21, 57) and (11, 29). Scene points serve as image pixels,
    // which holds at a device pixel ratio of 1.
    const QRect fill = zone->mapRectToScene(QRectF(0, 0, zone->width(), zone->height())).toRect().adjusted(2, 2, -2, -2);
    const QColor accent(QStringLiteral("#82E8B1"));
    for (const QPoint point : {fill.topLeft(), fill.bottomRight(), fill.center()})
        QCOMPARE(midDrag.pixelColor(point), accent);
    QTRY_COMPARE(currentIDs(model), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
    // A handle drag must not count as a click that selects the shot.
    QVERIFY(!model.selectedShotID());
    QVERIFY(!targeted(zone));
    QTRY_VERIFY(scene.window().grabWindow().pixelColor(fill.center()) != accent);

    // The same handle again (its tile moved, it was not rebuilt), onto the end zone.
    QTRY_COMPARE(handleOf(window.tile(ids[2])), handle);
    QQuickItem* end = window.endZone();
    QVERIFY(end);
    test::DragGesture toEnd(scene.window(), centreOf(handle), centreOf(end), [&] { return targeted(end); });
    QVERIFY(toEnd.run());
    QTRY_COMPARE(currentIDs(model), ids);
    QVERIFY(!model.selectedShotID());
    QVERIFY(!model.message());
}

// The row starts with two shots: the first drop changes the second one's clip and leaves two, the
// next drop adds a third, giving Beach_02, Ten, Ten.
void ShotlistScreenTests::candidateDragsReplaceOrAppend()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Candidates", {"Beach_02.mov", "A001.mov"});
    const std::vector<std::string> ids = window.shotIDs(list);
    model.catalogue().annotateShot(ids[1], "Detail", "Hands on the rope");
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    // "Ten" matches one of the prepared clips, so front() below is Ten.mp4.
    scene.item(QStringLiteral("candidateFilter"))->setProperty("text", QStringLiteral("Ten"));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(1));
    QQuickItem* candidate = window.items(QStringLiteral("candidateTile")).front();
    QVERIFY(test::WindowScene::shown(candidate));
    // Drag.active is an attached property: it takes QQmlProperty and the tile's QML context to
    // resolve it, as QObject::property() does not reach it.
    const QQmlProperty dragging(candidate, QStringLiteral("Drag.active"), qmlContext(candidate));

    // Onto tile 02: its footage replaced, its id, number, role and notes kept.
    QQuickItem* tile = window.tile(ids[1]);
    test::DragGesture ontoTile(scene.window(), centreOf(candidate), centreOf(tile), [&] { return dragging.read().toBool(); });
    QVERIFY(ontoTile.run());
    const std::string ten = test::shotlistClip("Ten.mp4");
    QTRY_COMPARE(model.currentShots().at(1).clipID, std::optional(ten));
    const ShotEntry replaced = model.currentShots().at(1);
    QCOMPARE(replaced.id, ids[1]);
    QCOMPARE(replaced.role, std::string("Detail"));
    QCOMPARE(replaced.notes, std::string("Hands on the rope"));
    QCOMPARE(model.currentShots().size(), std::size_t(2));
    QCOMPARE(window.tile(ids[1])->property("number").toString(), QStringLiteral("02"));

    // Onto the end zone: appended.
    QQuickItem* end = window.endZone();
    QVERIFY(end);
    // The candidates were made again as the library reloaded.
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(1));
    // The earlier pointer and the dragging property belong to a tile that was replaced, so the
    // tile is fetched anew and the condition now reads the end zone.
    candidate = window.items(QStringLiteral("candidateTile")).front();
    test::DragGesture ontoEnd(scene.window(), centreOf(candidate), centreOf(end), [&] { return targeted(end); });
    QVERIFY(ontoEnd.run());
    QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
    QCOMPARE(model.currentShots().back().clipID, std::optional(ten));
    QCOMPARE(currentIDs(model).front(), ids[0]);
    QVERIFY(!model.message());
}

// The row goes from Beach_02, A001 to Beach_02, Diary, A001: the handle given away and the plain
// words change nothing, and the clip payload inserts one shot.
void ShotlistScreenTests::dragsToAndFromAnotherApplication()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Across", {"Beach_02.mov", "A001.mov"});
    const std::vector<std::string> ids = window.shotIDs(list);
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    const QPoint origin = scene.window().mapToGlobal(QPoint(0, 0));
    const QPoint peerPlace(origin.x() + scene.window().width() + 20, origin.y() + 100);
    const QStringList place{QString::number(peerPlace.x()), QString::number(peerPlace.y())};

    // A handle dropped on the other application gives it exactly the payload, once.
    {
        Peer peer(QStringList{QStringLiteral("receive")} + place);
        QVERIFY(peer.said(QStringLiteral("ready")));
        QQuickItem* handle = handleOf(window.tile(ids[0]));
        // In this window's coordinates the point lies outside it, at x = width + 120 and y = 200.
        const QPoint overPeer = scene.window().mapFromGlobal(peerPlace + QPoint(100, 100));
        test::DragGesture gesture(scene.window(), centreOf(handle), overPeer, [] { return true; });
        QVERIFY(gesture.run());
        const QString payload = QStringLiteral("quorv-shot:") + QString::fromStdString(ids[0]);
        QVERIFY2(peer.said(payload), qPrintable(peer.output()));
        // Comparing the whole output, instead of just looking for the line, also catches a payload
        // already printed twice.
        QCOMPARE(peer.output(), QStringLiteral("ready\n") + payload + QStringLiteral("\n"));
        QCOMPARE(currentIDs(model), ids);
    }

    // Its plain words held over a zone light nothing and are refused; its clip payload lights
    // the zone and is inserted there. The other application releases once this window has
    // answered the drag over the zone.
    QQuickItem* zone = window.zoneBefore(ids[1]);
    QVERIFY(zone);
    const QRect zoneArea = zone->mapRectToScene(QRectF(0, 0, zone->width(), zone->height())).toRect();
    // The other process gets the target in screen coordinates, having no access to this window's;
    // zoneArea stays in window coordinates for DragWatch.
    const QPoint zonePoint = scene.window().mapToGlobal(centreOf(zone));
    const QStringList target{QString::number(zonePoint.x()), QString::number(zonePoint.y())};
    // Connected before the drag of plain words, so even a brief lighting is counted, which a look
    // at targeted afterwards would miss.
    QSignalSpy lit(zone, SIGNAL(targetedChanged()));
    DragWatch watch(scene.window());
    {
        Peer peer(QStringList{QStringLiteral("drag"), QStringLiteral("hello")} + place + target);
        // This drag is to light no zone, so its position is what shows that it has arrived.
        QTRY_VERIFY(watch.over(zoneArea));
        peer.tell(QStringLiteral("release"));
        QVERIFY2(peer.said(QStringLiteral("drop 0")), qPrintable(peer.output()));
    }
    QCOMPARE(lit.size(), 0);
    QCOMPARE(currentIDs(model), ids);
    const std::string diary = test::shotlistClip("Diary.mp4");
    {
        // The row must reach three shots inside this block: its end kills the process that
        // supplies the dropped text.
        Peer peer(QStringList{QStringLiteral("drag"), QStringLiteral("quorv-clip:") + QString::fromStdString(diary)}
                  + place + target);
        QTRY_VERIFY(targeted(zone));
        peer.tell(QStringLiteral("release"));
        QVERIFY2(peer.said(QStringLiteral("drop 2")), qPrintable(peer.output()));
        // The window reads the text from the other application as it takes the drop.
        QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
    }
    QVERIFY(!targeted(zone));
    QCOMPARE(model.currentShots().at(1).clipID, std::optional(diary));
    QCOMPARE(model.currentShots().front().id, ids[0]);
    QCOMPARE(model.currentShots().back().id, ids[1]);
    QVERIFY(!model.message());
}

} // namespace quorv

QTEST_MAIN(quorv::ShotlistScreenTests)
#include "ShotlistScreenTests.moc"
