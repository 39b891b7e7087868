// The organisation views on a real X server: a shotlist playing in the sequence sheet, shot
// by shot, seen in the sheet's video output; real drags of recent cards onto collection
// cards; screenshots of the menus, the editor, the archive home and the sequence sheet.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "ModelWindow.h"
#include "OrganisationFootage.h"
#include "OrganisationSupport.h"
#include "Screenshot.h"
#include "WindowScene.h"

#include "App/Model/Values/ShotEntry.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/TempDir.h"

#include <QDrag>
#include <QMediaPlayer>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace quorv {

// Each test opens its own window on a fresh copy of footage that is built once per program, so
// collections and shotlists made in one test do not reach another.
class OrganisationScreenTests : public QObject {
    Q_OBJECT

private slots:
    void sequencePlaysShotByShot();
    void nextShotAndClosing();
    void sequenceWithNothingPlayable();
    void recentCardsDragOntoCollections();
    void menusEditorAndArchiveHome();
    void archiveHomeWithoutCollections();
};

namespace {

const QString kArea = QStringLiteral("organisation");

// 3 s of red, green, then blue, a second each; a key frame every 5 frames.
std::filesystem::path colourClip()
{
    // floor(T) is the current second and eq() gives 1 or 0, so at 1.4 s only green is 255. The
    // commas inside eq() are escaped because a bare comma would end the filter. The gbrp format
    // lets geq set red, green and blue directly.
    return test::generatedMedia("-f lavfi -i \"nullsrc=s=320x180:r=25:d=3,format=gbrp,"
                                "geq=r='255*eq(floor(T)\\,0)':g='255*eq(floor(T)\\,1)':b='255*eq(floor(T)\\,2)'\" "
                                "-c:v libx264 -pix_fmt yuv420p -g 5 -preset ultrafast",
                                "colours.mp4");
}

std::filesystem::path yellowClip()
{
    return test::generatedMedia("-f lavfi -i color=c=yellow:s=320x180:r=25:d=2 -c:v libx264 -pix_fmt yuv420p -g 5 "
                                "-preset ultrafast",
                                "yellow.mp4");
}

// The two clips, prepared once per program.
test::GeneratedLibrary& sequenceFootage()
{
    // Built on the first call and kept until the program ends. Tests copy it before they add
    // shotlists.
    static const std::unique_ptr<test::GeneratedLibrary> library = [] {
        auto made = std::make_unique<test::GeneratedLibrary>();
        made->addFile(colourClip(), "colours.mp4");
        made->addFile(yellowClip(), "Yellow/yellow.mp4");
        made->scan();
        made->prepare();
        return made;
    }();
    return *library;
}

using Window = test::ModelWindow;

// Depth first, starting with the item itself; returns the first match or null. Unlike
// shownItems(), it also finds hidden items.
QQuickItem* child(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = child(c, objectName))
            return found;
    return nullptr;
}

QList<QQuickItem*> shownItems(QQuickItem* item, const QString& objectName)
{
    QList<QQuickItem*> found;
    // A hidden item ends the search of its whole branch. Matches come in tree order, which callers
    // rely on when they pick one by index.
    if (!item->isVisible())
        return found;
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem* c : item->childItems())
        found += shownItems(c, objectName);
    return found;
}

// Returns null while no visible card has the name, so callers can poll it. Each visible card must
// contain a "collectionName" item, since the result of child() is used unchecked.
QQuickItem* cardOf(test::WindowScene& scene, const QString& collectionName)
{
    for (QQuickItem* card : shownItems(scene.window().contentItem(), QStringLiteral("collectionCard")))
        if (child(card, QStringLiteral("collectionName"))->property("text").toString() == collectionName)
            return card;
    return nullptr;
}

QString countText(QQuickItem* card)
{
    // A missing card gives an empty string, so a waiting comparison goes on polling instead of
    // dereferencing null.
    return card ? child(card, QStringLiteral("collectionCount"))->property("text").toString() : QString();
}

// The colour at the centre of the item as the window draws it now.
QColor centreColour(test::WindowScene& scene, QQuickItem* item)
{
    const QImage image = scene.window().grabWindow();
    const qreal ratio = scene.window().devicePixelRatio();
    // The grabbed image is in device pixels while scene coordinates are logical, hence the factor:
    // at a ratio of 2, scene point (100, 80) is read at (200, 160). The point lies 30 units above
    // the item's middle.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2 - 30)) * ratio;
    return image.pixelColor(centre.toPoint());
}

// Encoding to yuv420p and back does not return exact primaries, so each channel may be off by up
// to 59. (20, 240, 30) passes as green, yet cannot pass as yellow, whose red is 255.
bool near(const QColor& colour, int red, int green, int blue)
{
    return std::abs(colour.red() - red) < 60 && std::abs(colour.green() - green) < 60
        && std::abs(colour.blue() - blue) < 60;
}

// The shotlist "Walk": 1.0–2.0 s of the colours, an open space, 0–1 s of the yellow clip.
QVariantList walkShots(AppModel& model)
{
    test::GeneratedLibrary& footage = sequenceFootage();
    const std::string walk = model.catalogue().createShotlist("Walk", std::nullopt);
    // The two numbers are start and length, not start and end: 1.0 and 1.0 cover 1.0–2.0 s, the
    // green second.
    model.catalogue().addShot(walk, footage.clipID("colours.mp4"), 1.0, 1.0, std::nullopt, std::nullopt, "",
                              std::nullopt);
    // A shot without a clip is an open space. It still counts in the "n / 3" label.
    model.catalogue().addShot(walk, std::nullopt, 0, 0, std::nullopt, std::nullopt, "", std::nullopt);
    model.catalogue().addShot(walk, footage.clipID("Yellow/yellow.mp4"), 0, 1.0, std::nullopt, std::nullopt, "",
                              std::nullopt);
    QVariantList shots;
    // Read back from the catalogue, so that the entries are the stored ones, then wrapped in the
    // QML value type that the variant list carries.
    for (const ShotEntry& shot : model.catalogue().shots(walk))
        shots.append(QVariant::fromValue(qml::ShotEntry(shot)));
    return shots;
}

// Drags the card from its centre along `path` (points in window coordinates, the last one
// the drop point), as a mouse does, and waits for the gesture to end.
void dragAlong(QObject* context, test::WindowScene& scene, QQuickItem* card, QList<QPoint> path)
{
    // Horizontally centred but 52 units below the card's top, whatever its height.
    const QPoint start = card->mapToScene(QPointF(card->width() / 2, 52)).toPoint();
    path.prepend(start);
    const QPoint end = path.last();
    QTest::mousePress(&scene.window(), Qt::LeftButton, {}, start);
    // QDrag::exec runs its own loop: the rest of the gesture is posted from a timer. The
    // drag starts once the card is grabbed: the pointer waits at the end until then.
    const QQmlProperty dragging(card, QStringLiteral("Drag.active"), qmlContext(card));
    const int legs = int(path.size()) - 1;
    // Ten steps for each leg: a start and two path points make two legs and 20 steps.
    const int steps = 10 * legs;
    int step = 0;
    int released = -1;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, context, [&] {
        ++step;
        const int at = std::min(step, steps);
        // The clamp keeps the last step on the last leg. With two legs, step 13 is 3/10 along leg
        // 1; step 20 would give leg 2, is clamped to 1, and lands exactly on the end point.
        const int leg = std::min(at / 10, legs - 1);
        const QPoint point = path[leg] + (path[leg + 1] - path[leg]) * (at - 10 * leg) / 10;
        // Moves go on past the last step, at the end point, until the drag is active. The limit of
        // 240 extra ticks, about 7 seconds, forces a release when no drag ever starts.
        if (released < 0 && (step <= steps || !dragging.read().toBool()) && step < steps + 240) {
            QTest::mouseMove(&scene.window(), point);
        } else if (released < 0) {
            QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, end);
            // Later stages are timed from this tick, and a value of 0 or more stops further moves.
            released = step;
        } else if (step == released + 50) { // a drag that missed its release must not hold the test
            // This is sent about 1.5 seconds after every release, also after a drop that worked,
            // so the window under test receives an Escape in each gesture.
            QTest::keyClick(&scene.window(), Qt::Key_Escape);
            QDrag::cancel();
        } else if (step > released + 52) {
            // Stopping a few ticks after the cancel leaves the event loop time to finish the drag.
            // The inactive timer is what the wait below looks for.
            mover.stop();
        }
    });
    mover.start(30);
    // The wait processes events, which is what makes the timer fire. The lambda uses locals by
    // reference, so the function must not return while the gesture still needs them. A two-leg
    // gesture takes at most about 313 ticks, or 9.4 seconds.
    if (!QTest::qWaitFor([&] { return !mover.isActive(); }, 20'000))
        qWarning("the drag gesture did not end");
}

} // namespace

void OrganisationScreenTests::sequencePlaysShotByShot()
{
    test::LibraryCopy copy(sequenceFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();

    model.playShotlist(walkShots(model));
    QQuickItem* label = scene.item(QStringLiteral("sequenceLabel"));
    QQuickItem* player = scene.item(QStringLiteral("sequencePlayer"));
    // The player appears only some time after playShotlist() returns.
    QTRY_VERIFY_WITH_TIMEOUT(model.sequencePlayer() != nullptr, 10'000);
    QCOMPARE(label->property("text").toString(), QStringLiteral("1 / 3 · colours"));
    // The second second of the clip is green.
    QTRY_VERIFY_WITH_TIMEOUT(near(centreColour(scene, player), 0, 255, 0) || model.sequenceIndex() > 0, 10'000);
    // The wait above also ends when the sequence moves on, so a missed shot fails here with its
    // reason rather than as a time-out.
    QVERIFY2(model.sequenceIndex() == 0, "the first shot ended before it was seen");
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("sequence-playing")));
    // Red would mean that playback began at the start of the clip instead of at 1.0 s.
    QVERIFY(!near(centreColour(scene, player), 255, 0, 0));

    // The open space is passed over with its note; the third shot shows the yellow clip.
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("3 / 3 · yellow"), 10'000);
    // The note outlasts the open space: it is still shown while the third shot plays.
    QCOMPARE(scene.item(QStringLiteral("sequenceNotice"))->property("text").toString(),
             QStringLiteral("Shot 2: Choose a shot."));
    QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("sequenceNotice"))));
    QTRY_VERIFY_WITH_TIMEOUT(near(centreColour(scene, player), 255, 255, 0) || !model.sequencePlaying(), 10'000);
    // The wait above may also have ended because playback stopped, so the colour is checked again
    // on a new grab.
    QVERIFY(near(centreColour(scene, player), 255, 255, 0));

    // Finished: the last frame stays.
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("Sequence finished"), 10'000);
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("nextShot"))));
    // Gives the sheet time to clear or hide the picture, so that a last frame which disappears
    // late is noticed.
    QTest::qWait(300);
    QVERIFY(near(centreColour(scene, player), 255, 255, 0));
    QVERIFY(test::WindowScene::shown(player));
}

void OrganisationScreenTests::nextShotAndClosing()
{
    test::LibraryCopy copy(sequenceFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const QVariantList shots = walkShots(model);
    QObject* sheet = scene.find(QStringLiteral("sequencePreview"));
    QQuickItem* label = scene.item(QStringLiteral("sequenceLabel"));

    // Both ways of closing run in the same window, so the second round also shows that the sheet
    // can be opened again.
    for (const char* closing : {"Done", "Escape"}) {
        model.playShotlist(shots);
        QTRY_VERIFY_WITH_TIMEOUT(model.sequencePlayer() != nullptr, 10'000);
        QCOMPARE(label->property("text").toString(), QStringLiteral("1 / 3 · colours"));
        // A QPointer turns null when its object is deleted, which lets the end of the loop check
        // that both media players are gone.
        QPointer<QMediaPlayer> first = model.sequencePlayer()->mediaPlayer();
        // "Next shot" during the first shot skips the open space to the third.
        scene.click(scene.item(QStringLiteral("nextShot")));
        QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("3 / 3 · yellow"), 10'000);
        // The third shot needs a media player of its own. If the first is already deleted, its
        // pointer is null and the comparison still holds.
        QTRY_VERIFY(model.sequencePlayer() && model.sequencePlayer()->mediaPlayer() != first);
        QPointer<QMediaPlayer> last = model.sequencePlayer()->mediaPlayer();
        // Waits for a drawn frame, so that the sheet is closed while the shot is really on screen.
        QTRY_VERIFY_WITH_TIMEOUT(near(centreColour(scene, scene.item(QStringLiteral("sequencePlayer"))), 255, 255, 0),
                                 10'000);

        if (QByteArray(closing) == "Done")
            scene.click(scene.item(QStringLiteral("sequenceDone")));
        else
            QTest::keyClick(&scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!model.showSequence());
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(model.sequencePlayer(), nullptr);
        // The model drops its player at once, but the media player itself may be deleted a little
        // later, so this is awaited. The first one must be gone by then.
        QTRY_VERIFY(last.isNull());
        QVERIFY(first.isNull());
    }
}

void OrganisationScreenTests::sequenceWithNothingPlayable()
{
    test::LibraryCopy copy(sequenceFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    // An entry with an id and no clip, so the sequence has nothing to play and goes to its end.
    ShotEntry gap;
    gap.id = "gap";
    model.playShotlist(QVariantList{QVariant::fromValue(qml::ShotEntry(gap))});
    QTRY_COMPARE(scene.item(QStringLiteral("sequenceLabel"))->property("text").toString(),
                 QStringLiteral("Sequence finished"));
    QTRY_VERIFY(test::WindowScene::shown(scene.item(QStringLiteral("sequenceEmpty"))));
    QTest::qWait(300); // the sheet's opening settles
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("sequence-nothing-playable")));
}

void OrganisationScreenTests::recentCardsDragOntoCollections()
{
    test::LibraryCopy copy(test::organisationFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    model.catalogue().createCollection("Trips");
    model.catalogue().createCollection("Walks");
    // The collections were written straight to the catalogue; the model is told to read them again
    // so that their cards appear.
    model.refreshOrganization();
    QTRY_VERIFY(cardOf(scene, QStringLiteral("Trips")) && cardOf(scene, QStringLiteral("Walks")));
    // The strip stops at 8 although the library has ten clips. Waiting for the full count comes
    // before the cards are picked by index.
    QTRY_COMPARE(scene.item(QStringLiteral("recentStrip"))->property("count").toInt(), 8);
    const QList<QQuickItem*> cards = shownItems(scene.window().contentItem(), QStringLiteral("recentClipCard"));
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, 60)).toPoint();
    };

    // Straight down onto "Trips".
    dragAlong(this, scene, cards[0], {centre(cardOf(scene, QStringLiteral("Trips")))});
    QTRY_COMPARE_WITH_TIMEOUT(countText(cardOf(scene, QStringLiteral("Trips"))), QStringLiteral("1 clips"), 10'000);
    // The press and release must count as a drag only; taken as a click, they would have opened
    // the clip.
    QCOMPARE(model.selectedClipID(), std::nullopt);

    // Sideways along the strip first, then onto "Walks": the strip does not scroll it away.
    QQuickItem* strip = scene.item(QStringLiteral("recentStrip"));
    // Remembered before the gesture, to prove afterwards that the sideways leg moved the card and
    // not the strip.
    const qreal scrolled = strip->property("contentX").toReal();
    // The first leg goes 240 units to the right at the height of the press, the direction in which
    // a strip would normally be flicked.
    const QPoint sideways = cards[1]->mapToScene(QPointF(cards[1]->width() / 2 + 240, 52)).toPoint();
    dragAlong(this, scene, cards[1], {sideways, centre(cardOf(scene, QStringLiteral("Walks")))});
    QTRY_COMPARE_WITH_TIMEOUT(countText(cardOf(scene, QStringLiteral("Walks"))), QStringLiteral("1 clips"), 10'000);
    QCOMPARE(strip->property("contentX").toReal(), scrolled);
    QCOMPARE(model.selectedClipID(), std::nullopt);

    // The horizontal wheel scrolls the strip.
    const QPoint over = strip->mapToScene(QPointF(strip->width() / 2, 50)).toPoint();
    for (int turn = 0; turn < 20; ++turn) {
        // Only the pixel delta is set; the angle delta is zero. Twenty turns of -60 ask for 1200
        // pixels in all, and a negative x moves the view towards later cards, so contentX grows.
        QWheelEvent wheel(over, scene.window().mapToGlobal(over), QPoint(-60, 0), QPoint(0, 0), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&scene.window(), &wheel);
    }
    QTRY_VERIFY(strip->property("contentX").toReal() > scrolled);
}

void OrganisationScreenTests::menusEditorAndArchiveHome()
{
    test::LibraryCopy copy(test::organisationFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string trips = model.catalogue().createCollection("Trips");
    // The name contains an ampersand and tags, so the screenshot shows how a card draws such
    // characters.
    model.catalogue().createCollection("R&D <b>1</b>");
    model.catalogue().createCollection("Night walks");
    // All ten clips join "Trips", which gives the "10 clips" awaited below.
    for (const std::string& path : test::organisationClipPaths())
        model.catalogue().setMembership(test::organisationFootage().clipID(path), trips, true);
    model.refreshOrganization();
    QTRY_COMPARE(countText(cardOf(scene, QStringLiteral("Trips"))), QStringLiteral("10 clips"));
    QTRY_COMPARE(scene.item(QStringLiteral("recentStrip"))->property("count").toInt(), 8);
    QTest::qWait(800); // the stills arrive
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("archive-home")));
    QVERIFY(scene.missingSymbols().isEmpty());

    // A cover's collection menu, open.
    model.setSearchQuery(QStringLiteral("beach"));
    // The grid makes its covers again when the search's result arrives: look one up after it.
    const auto onlyBeach = [&] {
        // The empty check matters because all_of is true for an empty list, which would let the
        // wait end before there are results.
        const std::vector<Clip> clips = model.visibleClips();
        return !model.searching() && !clips.empty() &&
               std::ranges::all_of(clips, [](const Clip& clip) { return clip.name().find("beach") != std::string::npos; });
    };
    // Assigned inside the polled condition below, so each try looks the cover up again; value(0)
    // gives null for an empty list, and the wait goes on.
    QQuickItem* cover = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        onlyBeach() && (cover = shownItems(scene.window().contentItem(), QStringLiteral("clipCover")).value(0)), 10'000);
    // The pointer has to rest on the cover for its action row to fade in. The button is clicked
    // only once the row is fully opaque.
    QTest::mouseMove(&scene.window(), cover->mapToScene(QPointF(cover->width() / 2, cover->width() / 2)).toPoint());
    QQuickItem* button = child(cover, QStringLiteral("collectionMembershipMenu"));
    QTRY_COMPARE(child(cover, QStringLiteral("actionRow"))->opacity(), 1.0);
    scene.click(button);
    // The menu is a popup, not a visual child item, so it is found through the object tree instead
    // of child().
    QObject* menu = button->findChild<QObject*>(QStringLiteral("collectionMembershipItems"));
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("collection-menu")));
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY(!menu->property("visible").toBool());

    // The editor, new and renaming.
    model.editCollection();
    QObject* editor = scene.find(QStringLiteral("collectionEditor"));
    QTRY_VERIFY(editor->property("opened").toBool());
    // Nothing is clicked first: the name field must already have the focus when the editor opens,
    // or the typed text would not reach the model.
    for (const char key : std::string("Harbour evenings"))
        QTest::keyClick(&scene.window(), key);
    QTRY_COMPARE(model.collectionName(), QStringLiteral("Harbour evenings"));
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("collection-editor-new")));
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!editor->property("visible").toBool());
    // The editor takes a collection value, so the entry is looked up by id. Without a match
    // nothing opens and the next wait fails.
    for (const LibraryCollection& collection : model.collections())
        if (collection.id == trips)
            model.editCollection(QVariant::fromValue(qml::LibraryCollection(collection)));
    QTRY_VERIFY(editor->property("opened").toBool());
    QTest::qWait(300);
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("collection-editor-rename")));
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!model.showCollectionEditor());
}

void OrganisationScreenTests::archiveHomeWithoutCollections()
{
    test::LibraryCopy copy(test::organisationFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    QTRY_COMPARE(scene.item(QStringLiteral("recentStrip"))->property("count").toInt(), 8);
    // Recent clips are still listed here; only the collections part shows its empty state.
    QTRY_VERIFY(test::WindowScene::shown(scene.item(QStringLiteral("collectionsEmptyState"))));
    QTest::qWait(800); // the stills arrive
    QVERIFY(test::saveScreenshot(scene.window(), kArea, QStringLiteral("archive-home-no-collections")));
    QVERIFY(scene.missingSymbols().isEmpty());
}

} // namespace quorv

QTEST_MAIN(quorv::OrganisationScreenTests)
#include "OrganisationScreenTests.moc"
