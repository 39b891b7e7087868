// The shot row in the real window under Xvfb: real drags of a shot's handle and of candidate
// tiles with the mouse, drags to and from another application (DragPeer) over the X drag
// protocol, and screenshots of the Shotlists page and the editor.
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

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem* handleOf(QQuickItem* tile)
{
    return test::ShotlistWindow::child(tile, QStringLiteral("shotDragHandle"));
}

std::vector<std::string> currentIDs(AppModel& model)
{
    std::vector<std::string> ids;
    for (const ShotEntry& shot : model.currentShots())
        ids.push_back(shot.id);
    return ids;
}

// The other application, started and shown.
class Peer {
public:
    explicit Peer(const QStringList& arguments)
    {
        process_.setProgram(QStringLiteral(QUORV_DRAG_PEER));
        process_.setArguments(arguments);
        process_.start();
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
    // Waits for the line (the output read so far holds it).
    bool said(const QString& line, int timeoutMs = 15'000)
    {
        return QTest::qWaitFor(
            [&] {
                output_ += QString::fromUtf8(process_.readAllStandardOutput());
                return output_.split('\n').contains(line);
            },
            timeoutMs);
    }
    bool finished() { return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, 20'000); }
    const QString& output() const { return output_; }

private:
    QProcess process_;
    QString output_;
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
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(5));
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("shotlist-editor-empty")));

    QVERIFY(window.openEditor(list));
    const std::vector<std::string> ids = window.shotIDs(list);
    model.catalogue().annotateShot(ids[0], "Establish", "Wide, from the pier");
    QVERIFY(test::settle(model));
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

    // C's handle onto the zone before A: lit in the accent colour while over it.
    QQuickItem* handle = handleOf(window.tile(ids[2]));
    QQuickItem* zone = window.zoneBefore(ids[0]);
    QVERIFY(handle && zone);
    QColor midDrag;
    QVERIFY(test::realDrag(
        scene.window(), centreOf(handle), centreOf(zone), [&] { return zone->property("targeted").toBool(); },
        [&] {
            const QImage image = scene.window().grabWindow();
            midDrag = image.pixelColor(centreOf(zone));
            QVERIFY(test::saveScreenshot(image, kArea, QStringLiteral("shotlist-drag-highlight")));
        }));
    QCOMPARE(midDrag, QColor("#82E8B1"));
    QTRY_COMPARE(currentIDs(model), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
    QVERIFY(!model.selectedShotID());
    QVERIFY(!zone->property("targeted").toBool());

    // The same handle again (the tile moved, it was not rebuilt), onto the end zone.
    QCOMPARE(handleOf(window.tile(ids[2])), handle);
    QTRY_VERIFY(window.endZone());
    QQuickItem* end = window.endZone();
    QVERIFY(test::realDrag(
        scene.window(), centreOf(handle), centreOf(end), [&] { return end->property("targeted").toBool(); }, [] {}));
    QTRY_COMPARE(currentIDs(model), (std::vector<std::string>{ids[0], ids[1], ids[2]}));
    QVERIFY(!model.selectedShotID());
    QVERIFY(!model.message());
}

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
    scene.item(QStringLiteral("candidateFilter"))->setProperty("text", QStringLiteral("Ten"));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(1));
    QMetaObject::invokeMethod(scene.item(QStringLiteral("candidateGrid")), "positionViewAtEnd");
    QQuickItem* candidate = window.items(QStringLiteral("candidateTile")).front();
    const QQmlProperty dragging(candidate, QStringLiteral("Drag.active"), qmlContext(candidate));

    QQuickItem* tile = window.tile(ids[1]);
    QVERIFY(test::realDrag(scene.window(), centreOf(candidate), centreOf(tile), [&] { return dragging.read().toBool(); },
                           [] {}));
    const std::string ten = test::shotlistClip("Ten.mp4");
    QTRY_COMPARE(model.currentShots().at(1).clipID, ten);
    const ShotEntry replaced = model.currentShots().at(1);
    QCOMPARE(replaced.id, ids[1]);
    QCOMPARE(replaced.role, std::string("Detail"));
    QCOMPARE(replaced.notes, std::string("Hands on the rope"));
    QCOMPARE(model.currentShots().size(), std::size_t(2));
    QTRY_COMPARE(window.tile(ids[1])->property("number").toString(), QStringLiteral("02"));

    QQuickItem* end = window.endZone();
    QVERIFY(test::realDrag(scene.window(), centreOf(candidate), centreOf(end),
                           [&] { return end->property("targeted").toBool(); }, [] {}));
    QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
    QCOMPARE(model.currentShots().back().clipID, ten);
    QVERIFY(!model.message());
}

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

    // A handle dropped on the other application gives it exactly the payload.
    {
        Peer peer({QStringLiteral("receive"), QString::number(peerPlace.x()), QString::number(peerPlace.y())});
        QVERIFY(peer.said(QStringLiteral("ready")));
        QQuickItem* handle = handleOf(window.tile(ids[0]));
        const QPoint target = scene.window().mapFromGlobal(peerPlace + QPoint(100, 100));
        QVERIFY(test::realDrag(scene.window(), centreOf(handle), target, [] { return true; }, [] {}));
        QVERIFY2(peer.said(QStringLiteral("quorv-shot:") + QString::fromStdString(ids[0])), qPrintable(peer.output()));
        QCOMPARE(currentIDs(model), ids);
    }

    // Its clip payload onto a zone inserts the clip; its plain words light nothing.
    QQuickItem* zone = window.zoneBefore(ids[1]);
    const QPoint zonePoint = scene.window().mapToGlobal(centreOf(zone));
    // The zone's highlight starts false: any change of it is a highlight.
    const QMetaObject& type = *zone->metaObject();
    QSignalSpy lit(zone, type.property(type.indexOfProperty("targeted")).notifySignal());
    {
        Peer peer({QStringLiteral("drag"), QStringLiteral("hello"), QString::number(peerPlace.x()),
                   QString::number(peerPlace.y()), QString::number(zonePoint.x()), QString::number(zonePoint.y())});
        QVERIFY(peer.finished());
        QVERIFY2(peer.said(QStringLiteral("drop 0"), 1'000), qPrintable(peer.output()));
    }
    QCOMPARE(lit.size(), 0);
    QCOMPARE(currentIDs(model), ids);
    const std::string diary = test::shotlistClip("Diary.mp4");
    {
        Peer peer({QStringLiteral("drag"), QStringLiteral("quorv-clip:") + QString::fromStdString(diary),
                   QString::number(peerPlace.x()), QString::number(peerPlace.y()), QString::number(zonePoint.x()),
                   QString::number(zonePoint.y())});
        QVERIFY(peer.finished());
        QVERIFY2(peer.said(QStringLiteral("drop 2"), 1'000), qPrintable(peer.output()));
    }
    QVERIFY(!lit.isEmpty());
    QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
    QCOMPARE(model.currentShots().at(1).clipID, diary);
    QVERIFY(!model.message());
}

} // namespace quorv

QTEST_MAIN(quorv::ShotlistScreenTests)
#include "ShotlistScreenTests.moc"
