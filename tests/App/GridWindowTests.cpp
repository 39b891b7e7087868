// The clip grid, its covers and the clip page in the window over a real model, offscreen:
// what the views show after the model's reloads (the favourite toggle, saved notes, a clip
// without duration), the empty states, paging that keeps the scroll position, and the range
// fields under a decimal comma.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "ModelWindow.h"
#include "OrganisationSupport.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "Support/SyntheticCatalogue.h"
#include "TestSupport/TempDir.h"

#include <QLocale>
#include <QQmlProperty>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace quorv {

// Runs each scenario as a private slot, which Qt Test finds through the meta-object and calls in
// turn. Each one builds its own library and window, drives the model directly or through clicks,
// keys and invoked signals, and then checks both the model and the items on screen. Results that
// arrive later are polled with the QTRY macros, while a plain QCOMPARE marks what must already
// hold at that moment. The helpers below look items up afresh by object name, so a test doesn't
// hold on to a cover that a reload has replaced.
class GridWindowTests : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, including a failed one, so a locale set by one
    // test can't leak into the next.
    void cleanup();

    void favouriteFollowsTheReload();
    void clipWithoutDurationAndAccessibleLabel();
    void savedNotesReturnUnsavedDoNot();
    void rangeFieldsReadTheLocale();
    void emptyStatesOfferTheResetOnlyToASearch();
    void showMoreKeepsTheScrollPosition();
};

namespace {

using Window = test::ModelWindow;

// Depth-first search through the visual tree that counts the item itself as a candidate and
// returns the first match.
QQuickItem* child(QQuickItem* item, const QString& objectName)
{
    // Accepting null lets calls nest: child(coverOf(...), name) yields null when the cover isn't
    // there yet.
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = child(c, objectName))
            return found;
    return nullptr;
}

// The shown cover whose drag payload names the clip; covers are remade as the library reloads,
// so every look finds it anew.
QQuickItem* coverOf(test::WindowScene& scene, const std::string& clipID)
{
    const QString payload = QStringLiteral("quorv-clip:") + QString::fromStdString(clipID);
    QQuickItem* found = nullptr;
    // A std::function, because the lambda has to call itself by name. Once a cover is found, the
    // check at its top ends the remaining sibling visits early.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (found)
            return;
        // The name alone fits every cover, so the payload picks the clip, and covers that exist
        // but aren't shown are passed over.
        if (item->objectName() == QStringLiteral("clipCover") && test::WindowScene::shown(item) &&
            item->property("cover").toMap().value(QStringLiteral("payload")).toString() == payload) {
            found = item;
            return;
        }
        for (QQuickItem* c : item->childItems())
            walk(c);
    };
    walk(scene.window().contentItem());
    return found;
}

// The cover's context-menu item of that name (menus live outside the item tree).
// The item of the cover's context menu, which the first right click makes.
QObject* menuItemOf(test::WindowScene& scene, QQuickItem* cover, const QString& objectName)
{
    if (!cover)
        return nullptr;
    // The menu is looked up among the cover's QObject children. Only a cover without one gets the
    // right click, so repeated calls while polling don't keep clicking.
    if (!cover->findChild<QObject*>(QStringLiteral("coverContextMenu")))
        scene.click(child(cover, QStringLiteral("coverPicture")), Qt::RightButton);
    return cover->findChild<QObject*>(objectName);
}

// Null gives an empty string, so a polled comparison simply fails and tries again while the item
// is missing.
QString textOf(QObject* object)
{
    return object ? object->property("text").toString() : QString();
}

} // namespace

void GridWindowTests::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void GridWindowTests::favouriteFollowsTheReload()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    const std::string id = test::LibraryCopy::clipID("a.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(coverOf(scene, id), 10'000);
    QCOMPARE(textOf(menuItemOf(scene, coverOf(scene, id), QStringLiteral("favoriteItem"))), QStringLiteral("Favorite"));
    QCOMPARE(child(coverOf(scene, id), QStringLiteral("favoriteAction"))->property("symbol").toString(),
             QStringLiteral("heart"));

    // Sets and then clears the favourite, so both directions of the toggle pass through a reload.
    for (const bool favourite : {true, false}) {
        // Emits the menu item's signal directly, so the test doesn't depend on where the menu is
        // drawn.
        QVERIFY(QMetaObject::invokeMethod(menuItemOf(scene, coverOf(scene, id), QStringLiteral("favoriteItem")), "triggered"));
        // The model's snapshot has to change first; the view is polled after it, with the cover
        // found anew on each try.
        QTRY_VERIFY_WITH_TIMEOUT(window.model().snapshot().clip(id)->favorite == favourite, 10'000);
        QTRY_COMPARE(textOf(menuItemOf(scene, coverOf(scene, id), QStringLiteral("favoriteItem"))),
                     favourite ? QStringLiteral("Remove favorite") : QStringLiteral("Favorite"));
        QCOMPARE(child(coverOf(scene, id), QStringLiteral("favoriteAction"))->property("symbol").toString(),
                 favourite ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    }
}

void GridWindowTests::clipWithoutDurationAndAccessibleLabel()
{
    test::LibraryCopy library;
    const std::string id = test::LibraryCopy::clipID("b.mp4");
    // Written before the window exists, so the model reads the zero duration on its first load.
    test::executeSQL(library.storage(), "UPDATE assets SET duration = 0 WHERE id = '" + id + "'");
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    QTRY_VERIFY_WITH_TIMEOUT(coverOf(scene, id), 10'000);
    QVERIFY(!test::WindowScene::shown(child(coverOf(scene, id), QStringLiteral("timeBadge"))));
    QCOMPARE(textOf(child(coverOf(scene, id), QStringLiteral("coverDuration"))), QStringLiteral("0:00"));
    // The counterpart: a clip with a duration does show its badge, so the hidden one above is due
    // to the zero.
    QQuickItem* other = coverOf(scene, test::LibraryCopy::clipID("a.mp4"));
    QVERIFY(other && test::WindowScene::shown(child(other, QStringLiteral("timeBadge"))));

    QQuickItem* button = child(coverOf(scene, id), QStringLiteral("coverButton"));
    // Accessible is an attached property, which QQmlProperty can resolve by name only with the QML
    // context of the item. The expected label goes straight from the title to the size, with no
    // duration between them.
    const QQmlProperty accessibleName(button, QStringLiteral("Accessible.name"), qmlContext(button));
    QCOMPARE(accessibleName.read().toString(), QStringLiteral("Open b, 160 × 90  ·  H.264"));
}

void GridWindowTests::savedNotesReturnUnsavedDoNot()
{
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string id = test::LibraryCopy::clipID("a.mp4");
    const auto notesEditor = [&] { return scene.item(QStringLiteral("notesEditor")); };
    // Waits for the old editor to disappear before opening again; otherwise the second wait could
    // be met by the editor still holding the typed text. The clip is taken from the current
    // snapshot, so it carries the notes as last loaded.
    const auto reopen = [&] {
        model.closeClip();
        QTRY_VERIFY(!notesEditor());
        model.openClip(*model.snapshot().clip(id));
        QTRY_VERIFY(notesEditor());
    };

    model.openClip(*model.snapshot().clip(id));
    QTRY_VERIFY_WITH_TIMEOUT(notesEditor(), 10'000);
    QCOMPARE(notesEditor()->property("text").toString(), QString());
    notesEditor()->setProperty("text", QStringLiteral("Gulls over the pier"));
    QVERIFY(QMetaObject::invokeMethod(scene.item(QStringLiteral("saveNote")), "clicked"));
    // Reopening must wait until the snapshot holds the note, since reopen() reads the clip from
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(model.snapshot().clip(id)->notes),
                              QStringLiteral("Gulls over the pier"), 10'000);
    reopen();
    QCOMPARE(notesEditor()->property("text").toString(), QStringLiteral("Gulls over the pier"));

    notesEditor()->setProperty("text", QStringLiteral("typed, never saved"));
    reopen();
    QCOMPARE(notesEditor()->property("text").toString(), QStringLiteral("Gulls over the pier"));
}

void GridWindowTests::rangeFieldsReadTheLocale()
{
    // Set before the window is built, because the default applies to QLocale objects created
    // afterwards.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    test::LibraryCopy library;
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    model.openClip(*model.snapshot().clip(test::LibraryCopy::clipID("a.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("rangeStartField")), 10'000);
    QQuickItem* start = scene.item(QStringLiteral("rangeStartField"));

    // Empties the field first so the keys replace its text, then commits with Return.
    const auto type = [&](const QString& text) {
        start->forceActiveFocus();
        start->setProperty("text", QString());
        for (const QChar c : text)
            QTest::keyClick(&scene.window(), c.toLatin1());
        QTest::keyClick(&scene.window(), Qt::Key_Return);
    };
    type(QStringLiteral("2,5"));
    QTRY_COMPARE(model.rangeStart(), 2.5);
    QCOMPARE(start->property("text").toString(), QStringLiteral("2,5"));
    // Text that is no number leaves the model at 2.5, and the field goes back to "2,5".
    type(QStringLiteral("abc"));
    QCOMPARE(model.rangeStart(), 2.5);
    QTRY_COMPARE(start->property("text").toString(), QStringLiteral("2,5"));

    // The slider moves the start field at once.
    QQuickItem* slider = scene.item(QStringLiteral("rangeSlider"));
    QVERIFY(slider);
    slider->setProperty("value", 1.25);
    // The signal is invoked by hand after the value is set, standing in for a drag. The plain
    // comparisons that follow require model and field to change within this call.
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QCOMPARE(model.rangeStart(), 1.25);
    QCOMPARE(start->property("text").toString(), QStringLiteral("1,25"));
}

void GridWindowTests::emptyStatesOfferTheResetOnlyToASearch()
{
    test::WindowSetup setup(/*empty=*/true);
    QVERIFY(setup.start());
    std::unique_ptr<test::WindowScene> scene = setup.window();
    AppModel& model = setup.model();
    test::TempDir footage;
    model.addFolder(QUrl::fromLocalFile(QString::fromStdString(footage.path().string())));

    // A source without clips, its run over: the library's own empty state, no duration figure.
    QTRY_VERIFY_WITH_TIMEOUT(scene->shownTexts().contains(QStringLiteral("No clips here yet")), 20'000);
    QVERIFY(!scene->shownTexts().contains(QStringLiteral("Clear search and filters")));
    QVERIFY(!scene->shownTexts().join('|').contains(QStringLiteral("FOOTAGE DURATION")));

    // A search over the same empty library switches to the other empty state, the one with the
    // reset button.
    model.setSearchQuery(QStringLiteral("harbour"));
    QTRY_VERIFY_WITH_TIMEOUT(scene->shownTexts().contains(QStringLiteral("No matching clips")), 10'000);
    QVERIFY(scene->shownTexts().contains(QStringLiteral("Clear search and filters")));
    scene->click(scene->item(QStringLiteral("clearSearch")));
    QTRY_VERIFY(model.searchQuery().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(scene->shownTexts().contains(QStringLiteral("No clips here yet")), 10'000);
}

void GridWindowTests::showMoreKeepsTheScrollPosition()
{
    bench::SyntheticCatalogue library(bench::SyntheticCatalogue::Options{.clips = 250});
    // The catalogue is closed before the window opens the same storage.
    library.close();
    Window window(library.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    // The total counts all 250 matches, although the first page holds 100 of them.
    QTRY_VERIFY_WITH_TIMEOUT(model.searchTotal() == 250 && !model.searching(), 20'000);
    auto* list = qobject_cast<QQuickItem*>(scene.find(QStringLiteral("shelfList")));
    QVERIFY(list);

    for (const auto& [shown, next] : {std::pair{100, QStringLiteral("Show more (100 of 250)")},
                                      std::pair{200, QStringLiteral("Show more (200 of 250)")}}) {
        QTRY_VERIFY_WITH_TIMEOUT(scene.shownTexts().contains(next), 10'000);
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QTRY_VERIFY(test::WindowScene::shown(scene.item(QStringLiteral("showMore"))));
        // Taken at the end of the list, where it must be above zero; at zero, a jump back to the
        // top would go unnoticed.
        const qreal contentY = list->property("contentY").toReal();
        QVERIFY(contentY > 0);
        scene.click(scene.item(QStringLiteral("showMore")));
        // The page grows by 100 or by what is left: 100 + min(100, 150) = 200, then 200 + min(100,
        // 50) = 250.
        QTRY_COMPARE_WITH_TIMEOUT(int(model.visibleClips().size()), shown + std::min(100, 250 - shown), 20'000);
        QTest::qWait(50); // the rows arrive and lay out
        QVERIFY2(std::abs(list->property("contentY").toReal() - contentY) < 1, "the list kept its place");
    }
    // With all 250 clips shown, nothing is left to load and the button goes away.
    QTRY_VERIFY(!scene.shownTexts().join('|').contains(QStringLiteral("Show more")));
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    QTRY_VERIFY(scene.shownTexts().contains(QStringLiteral("250 CLIPS")));
}

} // namespace quorv

// Supplies main(). The moc output is included below it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(quorv::GridWindowTests)
#include "GridWindowTests.moc"
