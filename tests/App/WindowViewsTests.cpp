// The main window over a real model, offscreen: its look (palette, buttons, logo), the scene
// (sizes, darkness, menus and their shortcuts), which content the main column shows, the
// sidebar, the preparation status, the toolbar, the onboarding panel, the sheets and the
// notice. States come from the model's commands and from receive() with real snapshots.
#include "EditedClips.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "WindowFootage.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "App/Model/PreparationStatus.h"
#include "App/Model/SidebarModel.h"
#include "App/Model/ToolbarState.h"
#include "App/Model/WorkspaceState.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "TestSupport/HeldCall.h"
#include "TestSupport/TempDir.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace quorv {

// The tests share no model or window: each builds its own WindowSetup and a scene over it. What
// does outlast a test is process-wide, such as the application palette and the desktop's URL
// handlers.
class WindowViewsTests : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and does so again for
    // each data row.
    void init();
    void cleanup();

    void paletteHasTheSixteenColours();
    // Qt Test pairs this with archiveButtonVariants by its name and runs that test once for each
    // row added here.
    void archiveButtonVariants_data();
    void archiveButtonVariants();
    void disabledAndPressedButtons();
    void archiveMarkFillsItsSquare();

    void windowSizesAndDarkness();
    void menuTable();
    void menuShortcutsReachTheModel();
    void contentCases();

    void sidebarOfAnEmptyLibrary();
    void sidebarCountsAttentionAndNetworkSources();
    void sidebarFoldersAndHighlights();
    void sidebarRowsReachTheirCommands();
    void sidebarSourceMenu();
    void sidebarPagesAndCollectionsReachTheirCommands();

    void preparationStatusCases();
    void toolbarCases();
    void toolbarControlsFollowTheModel();
    void onboardingPanel();
    void networkShareSheet();
    void noticeAlert();

    void runAsAUserWould();
};

namespace {

// Declared ahead of its definition because rowNamed uses it.
int rowOf(const SidebarModel& sidebar, const QString& title);

// The row of that title (or tooltip, for folders); a row of no kind when there is none.
const SidebarModel::Row& rowNamed(const SidebarModel& sidebar, const QString& title)
{
    static const SidebarModel::Row none = [] {
        SidebarModel::Row row;
        row.kind = SidebarModel::Kind::SourcesHeader;
        row.count = -2;
        return row;
    }();
    const int index = rowOf(sidebar, title);
    return index < 0 ? none : sidebar.rows()[std::size_t(index)];
}

// A property that does not exist gives an invalid colour. QColor::name() leaves alpha out, so
// tests that care about opacity check it separately.
QColor colourOf(QObject* object, const char* property)
{
    return object->property(property).value<QColor>();
}

// Follows QObject children at any depth, but not purely visual ones as WindowScene::item does.
// Null when nothing has that name.
QObject* child(QObject* object, const QString& name)
{
    return object->findChild<QObject*>(name);
}

// "Menu|Title|Shortcut" per item ("Menu|-" for a separator), in menu-bar order.
QStringList menuRows(QObject* menuBar)
{
    // The menu bar is the scope object of the expression, so count and menuAt() resolve to its own
    // members. An item without an action is written as a separator, and an action without a
    // shortcut ends in an empty field, as in "Help|Check for Updates…|".
    QQmlExpression rows(qmlContext(menuBar), menuBar, QStringLiteral(R"((function() {
        var rows = []
        for (var m = 0; m < count; ++m) {
            var menu = menuAt(m)
            for (var i = 0; i < menu.count; ++i) {
                var item = menu.itemAt(i)
                rows.push(item.action ? menu.title + "|" + item.text + "|" + (item.action.shortcut || "")
                                      : menu.title + "|-")
            }
        }
        return rows.join("\n")
    })())"));
    // If the script fails, the result is an empty string and the list holds one empty entry, which
    // no expected table equals.
    return rows.evaluate().toString().split('\n');
}

// The sidebar model is a plain QObject, so it needs find(); item() would reject it. Null when the
// name is missing or the type differs.
SidebarModel* sidebarOf(const test::WindowScene& scene)
{
    return qobject_cast<SidebarModel*>(scene.find(QStringLiteral("sidebarModel")));
}

// The rows as "title|icon|count|selected" ("-" for the sources header).
QStringList describe(const SidebarModel& sidebar)
{
    // The selected flag goes through arg() as a number: "All footage|film|0|1" is a selected row
    // with a count of 0.
    QStringList rows;
    for (const SidebarModel::Row& row : sidebar.rows())
        rows.append(row.kind == SidebarModel::Kind::SourcesHeader
                        ? QStringLiteral("-")
                        : QStringLiteral("%1|%2|%3|%4").arg(row.title, row.icon).arg(row.count).arg(row.selected));
    return rows;
}

// Gives the first row whose title or tooltip matches, or -1. Folders match by their path in the
// tooltip, so "A/B" names one folder even where other folders are called "B". The index is also
// what the sidebar's reconnect(), locate() and connectInFileManager() take.
int rowOf(const SidebarModel& sidebar, const QString& title)
{
    const auto& rows = sidebar.rows();
    for (std::size_t index = 0; index < rows.size(); ++index)
        if (rows[index].title == title || rows[index].tooltip == title)
            return int(index);
    return -1;
}

// Records the URLs handed to the desktop for one scheme.
class OpenedURLs : public QObject {
    Q_OBJECT

public:
    // The handler is called by slot name, so open() has to stay a slot and the class needs
    // Q_OBJECT.
    explicit OpenedURLs(const QString& scheme) : scheme_(scheme) { QDesktopServices::setUrlHandler(scheme, this, "open"); }
    // The desktop services keep a pointer to this object, so the handler must be removed before
    // the object goes.
    ~OpenedURLs() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QStringList urls;

private:
    QString scheme_;

public slots:
    void open(const QUrl& url) { urls.append(url.toString()); }
};

} // namespace

void WindowViewsTests::init()
{
    // URL handlers belong to the process, not to a test, so each test starts without one for this
    // scheme.
    QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
}

void WindowViewsTests::cleanup()
{
    // Repeated after the test, so that whatever runs next does not inherit a handler.
    QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
}

// Reads the colours through a holder item made from QML, since the palette is a QML type without
// an objectName to look up.
void WindowViewsTests::paletteHasTheSixteenColours()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    // Declared after the setup, so the scene is destroyed first and its window never outlives the
    // model it shows. The other tests keep the same order.
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    // The qualifier Q picks Quorvane's Palette, because QtQuick, which create() also imports, has
    // a type of the same name. Storing it in a property makes it readable from C++.
    QQuickItem* holder = scene.create("import Quorvane as Q\nItem { property QtObject named: Q.Palette }");
    QVERIFY(holder);
    auto* named = holder->property("named").value<QObject*>();
    QVERIFY(named);
    const std::pair<const char*, const char*> table[] = {
        {"background", "#1c1c1e"}, {"sidebar", "#1c1c1e"},   {"surface", "#252527"}, {"raised", "#303033"},
        {"text", "#f3f0ea"},       {"muted", "#a6a4a2"},     {"accent", "#82e8b1"},  {"primaryInk", "#143b2b"},
        {"selection", "#283e34"},  {"line", "#3a3a3d"},      {"agents", "#89bdff"},  {"discovery", "#b9a2f2"},
        {"shotlists", "#f2b58f"},  {"favorites", "#eca4bf"}, {"paper", "#faf6ee"},   {"paperInk", "#292b30"},
    };
    // The alpha is compared too, as a half-transparent colour would have the same name(). A
    // failure reports the colour's property name.
    for (const auto& [name, hex] : table) {
        const QColor colour = colourOf(named, name);
        QVERIFY2(colour.name() == QLatin1String(hex) && colour.alpha() == 255, name);
    }
    QCOMPARE(colourOf(named, "sidebar"), colourOf(named, "background"));
}

void WindowViewsTests::archiveButtonVariants_data()
{
    // The order of the columns is the order of the values in each row below, and the names and
    // types must match the QFETCH lines of the test.
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("pressedFill");
    QTest::addColumn<int>("outline");

    // Compact changes only the font size and the padding, from 13 and 20 by 12 to 11 and 12 by 7.
    // Primary changes only the colours and drops the outline. The last row checks that both apply
    // together. A primary button keeps its hex colour when pressed, because there the alpha
    // changes.
    QTest::newRow("default") << false << false << 13 << 20 << 12 << "#f3f0ea" << "#252527" << "#303033" << 1;
    QTest::newRow("compact") << true << false << 11 << 12 << 7 << "#f3f0ea" << "#252527" << "#303033" << 1;
    QTest::newRow("primary") << false << true << 13 << 20 << 12 << "#143b2b" << "#82e8b1" << "#82e8b1" << 0;
    QTest::newRow("compact primary") << true << true << 11 << 12 << 7 << "#143b2b" << "#82e8b1" << "#82e8b1" << 0;
}

// Checks the resting look first, then holds the mouse button down to read the pressed look, and
// releases it to see the resting fill return.
void WindowViewsTests::archiveButtonVariants()
{
    QFETCH(bool, compact);
    QFETCH(bool, primary);
    QFETCH(int, fontSize);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(QString, label);
    QFETCH(QString, fill);
    QFETCH(QString, pressedFill);
    QFETCH(int, outline);

    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    // The ampersand tests that the label keeps its text as written, since controls commonly take
    // "&" as the mark of a mnemonic.
    QQuickItem* button = scene.create(QStringLiteral("ArchiveButton { x: 300; y: 300; text: \"Go & see\"; compact: %1; primary: %2 }")
                                          .arg(compact ? "true" : "false")
                                          .arg(primary ? "true" : "false")
                                          .toUtf8());
    QVERIFY(button);
    const QFont font = button->property("font").value<QFont>();
    // pixelSize() is -1 for a font sized in points, so this fixes the unit as well as the number.
    QCOMPARE(font.pixelSize(), fontSize);
    QCOMPARE(font.weight(), QFont::Medium);
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(button->property("leftPadding").toInt(), horizontal);
    QCOMPARE(button->property("rightPadding").toInt(), horizontal);
    QCOMPARE(button->property("topPadding").toInt(), vertical);
    QCOMPARE(button->property("bottomPadding").toInt(), vertical);
    QObject* text = child(button, QStringLiteral("archiveButtonLabel"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("Go & see"));
    QCOMPARE(colourOf(text, "color").name(), label);
    auto* background = button->property("background").value<QObject*>();
    QCOMPARE(colourOf(background, "color").name(), fill);
    QObject* border = background->property("border").value<QObject*>();
    QCOMPARE(border->property("width").toInt(), outline);
    // An outline of width 0 is not drawn, so its colour matters only for the variants that have
    // one.
    if (outline > 0)
        QCOMPARE(colourOf(border, "color").name(), QStringLiteral("#3a3a3d"));

    auto* item = qobject_cast<QQuickItem*>(button);
    // Pressed without a release, so the button stays down while the colours are read. The point
    // (10, 10) is in the button's coordinates and lies inside even the compact one.
    QTest::mousePress(&scene.window(), Qt::LeftButton, {}, item->mapToScene({10, 10}).toPoint());
    QTRY_VERIFY(button->property("down").toBool());
    QCOMPARE(colourOf(background, "color").name(), pressedFill);
    // A pressed primary button shows its fill at 0.8, any other at 1.0. The tolerance covers the
    // rounding of the stored alpha. The next two checks make sure that the fill alone fades: the
    // label stays opaque and so does the item as a whole.
    QVERIFY(qAbs(colourOf(background, "color").alphaF() - (primary ? 0.8 : 1.0)) < 0.001);
    QCOMPARE(colourOf(text, "color").alphaF(), 1.0);
    QCOMPARE(button->property("opacity").toDouble(), 1.0);
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, item->mapToScene({10, 10}).toPoint());
    QTRY_COMPARE(colourOf(background, "color").name(), fill);
}

// Being disabled shows in the item's opacity alone: fill, label and outline keep the values of an
// enabled button.
void WindowViewsTests::disabledAndPressedButtons()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    for (const bool primary : {true, false}) {
        // Both buttons stay in the scene at the same place until it ends. That does no harm here,
        // as their properties are read and nothing is clicked.
        QQuickItem* button = scene.create(
            QStringLiteral("ArchiveButton { text: \"Add\"; primary: %1; enabled: false }")
                .arg(primary ? "true" : "false")
                .toUtf8());
        QVERIFY(button);
        QCOMPARE(button->opacity(), 0.45);
        auto* background = button->property("background").value<QObject*>();
        QCOMPARE(colourOf(background, "color").name(), QLatin1String(primary ? "#82e8b1" : "#252527"));
        QCOMPARE(colourOf(child(button, "archiveButtonLabel"), "color").name(),
                 QLatin1String(primary ? "#143b2b" : "#f3f0ea"));
        QCOMPARE(background->property("border").value<QObject*>()->property("width").toInt(), primary ? 0 : 1);
    }
}

// Measures the area the picture paints, not the item around it, which is square whatever the
// artwork's shape.
void WindowViewsTests::archiveMarkFillsItsSquare()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    QQuickItem* mark = scene.create("ArchiveMark { size: 68 }");
    QVERIFY(mark);
    QCOMPARE(mark->width(), 68.0);
    QCOMPARE(mark->height(), 68.0);
    QObject* picture = child(mark, QStringLiteral("archiveMarkPicture"));
    // The painted size means something only once the image has loaded, so the test waits for that
    // first.
    QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
    // The artwork is wider than high: it fills the width and is letterboxed vertically.
    QCOMPARE(picture->property("paintedWidth").toDouble(), 68.0);
    // With a width of 68, a height between 50 and 64 allows a ratio of width to height from about
    // 1.06 to 1.36. A stretched picture would be 68 high and fail.
    QVERIFY(picture->property("paintedHeight").toDouble() < 64.0);
    QVERIFY(picture->property("paintedHeight").toDouble() > 50.0);
    QVERIFY(scene.missingSymbols().isEmpty());
}

// Sizes are checked as the content's size plus the menu bar, and darkness both in the application
// palette and in the pixels drawn.
void WindowViewsTests::windowSizesAndDarkness()
{
    // Starting from a light palette makes the later checks meaningful: on a dark desktop they
    // could pass without the window setting anything.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Button, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(light);

    test::WindowSetup setup;
    QVERIFY(setup.start());
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    QQuickWindow& window = scene.window();
    QObject* menuBar = scene.find(QStringLiteral("menuBar"));
    QVERIFY(menuBar);
    // The bar's height follows from its font and style, so it is measured and not assumed. With a
    // bar of 30, for example, the window must be 880 high and at least 670, which leaves the
    // library view its full 850.
    const int menuHeight = qobject_cast<QQuickItem*>(menuBar)->height();
    QVERIFY(menuHeight > 0);
    QCOMPARE(window.width(), 1280);
    QCOMPARE(window.height(), 850 + menuHeight);
    QCOMPARE(window.minimumWidth(), 980);
    QCOMPARE(window.minimumHeight(), 640 + menuHeight);
    QQuickItem* view = scene.item(QStringLiteral("libraryView"));
    QCOMPARE(view->width(), 1280.0);
    QCOMPARE(view->height(), 850.0);
    QCOMPARE(window.title(), QStringLiteral("Quorvane"));

    // These come from the application, not the window, so the light palette set above must have
    // been replaced while the window loaded.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window).name(), QStringLiteral("#1c1c1e"));
    QCOMPARE(QGuiApplication::palette().color(QPalette::Highlight).name(), QStringLiteral("#82e8b1"));
    QCOMPARE(QGuiApplication::palette().color(QPalette::HighlightedText).name(), QStringLiteral("#143b2b"));
    QCOMPARE(QGuiApplication::palette().color(QPalette::PlaceholderText).name(), QStringLiteral("#a6a4a2"));
    // Drawn dark, the menu bar (a Fusion control) included.
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    // One point lies near the right end of the menu bar, one in the middle of the window and one
    // at the lower left over the sidebar. Lightness runs from 0 to 255: #1c1c1e has 29 and white
    // 255, so 70 leaves room for raised surfaces but not for a light control.
    for (const QPoint point : {QPoint(image.width() - 10, menuHeight / 2), QPoint(image.width() / 2, image.height() / 2),
                               QPoint(100, image.height() - 100)})
        QVERIFY2(QColor(image.pixel(point)).lightness() < 70, qPrintable(QColor(image.pixel(point)).name()));
}

// Compares the whole table at once, so an added, missing, renamed or moved item fails as surely as
// a wrong shortcut.
void WindowViewsTests::menuTable()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
    // The editing items carry standard keys, which reach the script as enum numbers and not as
    // text such as "Ctrl+X". The other shortcuts are plain strings.
    const QStringList expected{
        "File|Add Folder…|Ctrl+O",
        "File|-",
        "File|Quit|Ctrl+Q",
        QStringLiteral("Edit|Cut|%1").arg(int(QKeySequence::Cut)),
        QStringLiteral("Edit|Copy|%1").arg(int(QKeySequence::Copy)),
        QStringLiteral("Edit|Paste|%1").arg(int(QKeySequence::Paste)),
        QStringLiteral("Edit|Select All|%1").arg(int(QKeySequence::SelectAll)),
        "Edit|-",
        "Edit|MCP Server…|Ctrl+,",
        "Library|Prepare / Rescan|Ctrl+R",
        "Library|Prepare Visual Search|",
        "Library|Pause Preparation|Ctrl+P",
        "Library|Back to Library|Ctrl+[",
        "Help|Check for Updates…|",
    };
    QCOMPARE(menuRows(scene.find(QStringLiteral("menuBar"))), expected);
}

// Holds a real run at its first clip, so that the second Ctrl+R and the Ctrl+P are known to arrive
// while it is going.
void WindowViewsTests::menuShortcutsReachTheModel()
{
    // The failed clip is queued again, so a run has a clip to claim, and holds there.
    std::atomic<bool> holding = true;
    // The gate and the flag are declared before the setup, so they outlive the model whose engine
    // callback refers to them. The flag is atomic because the callback may run on another thread.
    test::Gate release;
    test::WindowSetup setup;
    // Done through a temporary catalogue on the same storage, before the model starts on it.
    Catalogue(setup.storage()).retryFailures();
    AppModelOptions options = test::modelOptions(setup.storage());
    // Each claim waits at the gate while the flag is set. Once it is cleared, later claims pass
    // straight through.
    options.engine.claimReported = [&](const Clip&) {
        if (holding)
            release.waitFor();
    };
    QVERIFY(setup.start(std::move(options)));
    AppModel& model = setup.model();
    test::WindowScene scene(model, setup.fixture->thumbnails());
    QQuickWindow& window = scene.window();
    // Key events for shortcuts need an active window, so the test waits for the focus first.
    QTRY_VERIFY(QGuiApplication::focusWindow() == &window);

    int runs = 0;
    bool running = false;
    // progressChanged can come many times in one run, so a run is counted only where running turns
    // from false to true.
    connect(&model, &AppModel::progressChanged, this, [&] {
        if (model.progress().running && !running)
            ++runs;
        running = model.progress().running;
    });
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // A current clip means that the run has got as far as a claim, so from here on it is held.
    QTRY_VERIFY(model.progress().running && !model.progress().currentClip.empty());
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // That nothing happens cannot be waited for as a condition. The short wait gives a wrongly
    // started second run time to be counted.
    QTest::qWait(50);
    QCOMPARE(runs, 1);

    // Pausing comes before the gate opens, so the run meets the pause as soon as it goes on. The
    // flag is cleared first, so that no later claim waits again.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    holding = false;
    release.open();
    QTRY_VERIFY(!model.progress().running);
    QVERIFY(model.paused());
    // Still one: neither the second Ctrl+R nor the pause led to another run.
    QCOMPARE(runs, 1);

    QSignalSpy chooser(&model, &AppModel::folderRequested);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(chooser.count(), 1);
    // Answers the request with an empty URL, so no folder is added and the chooser is not left
    // pending.
    model.folderChosen(QUrl());

    model.setPage(LibraryPage::Discover);
    // No clip is open here, so "Back to Library" has nothing to close and the page must stay as it
    // is.
    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::qWait(20);
    QCOMPARE(model.page(), LibraryPage::Discover);

    // Ctrl+N stands in no row of the menu table. It is sent ahead of Ctrl+, and only the effect of
    // the latter is checked.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    QTRY_VERIFY(model.showMCPSettings());
}

// Walks through what decides the main column: an empty library, the page, an open clip, and a
// selected id without a clip.
void WindowViewsTests::contentCases()
{
    using Content = WorkspaceState::Content;
    {
        // The empty library has a block of its own, so its window and model are gone before the
        // second set is built.
        test::WindowSetup setup(true);
        QVERIFY(setup.start());
        test::WindowScene scene(setup.model(), setup.fixture->thumbnails());
        auto* workspace = scene.find(QStringLiteral("libraryView"))->property("workspace").value<WorkspaceState*>();
        QVERIFY(workspace);
        QCOMPARE(workspace->content(), Content::Onboarding);
        QVERIFY(!workspace->showsLibraryControls());
        QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("onboarding"))));
        QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("libraryControls"))));
        setup.model().setPage(LibraryPage::Discover);
        QCOMPARE(workspace->content(), Content::Discover);
        // item() finds hidden items too, so null means that the panel has been removed and not
        // just hidden. Removal can take a turn of the event loop, hence the wait.
        QTRY_VERIFY(!scene.item(QStringLiteral("onboarding")));
        setup.model().setPage(LibraryPage::Shotlists);
        QCOMPARE(workspace->content(), Content::Shotlists);
    }
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    test::WindowScene scene(model, setup.fixture->thumbnails());
    auto* workspace = scene.find(QStringLiteral("libraryView"))->property("workspace").value<WorkspaceState*>();
    QCOMPARE(workspace->content(), Content::Grid);
    QVERIFY(workspace->showsLibraryControls());
    QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("libraryControls"))));

    // The clip opens asynchronously. The flag takes the callback's answer, so a refusal leaves it
    // false and the wait times out.
    bool accepted = false;
    model.openClip(*model.snapshot().clip(test::windowFootage().clipID("Harbour.mov")),
                   [&](bool done) { accepted = done; });
    QTRY_VERIFY(accepted);
    QCOMPARE(workspace->content(), Content::ClipPage);
    QVERIFY(!workspace->showsLibraryControls());
    // An open clip covers the page: the change to Discover takes effect behind it and shows once
    // the clip is closed.
    model.setPage(LibraryPage::Discover);
    QCOMPARE(workspace->content(), Content::ClipPage);
    model.closeClip();
    QCOMPARE(workspace->content(), Content::Discover);

    model.setPage(LibraryPage::Archive);
    // An id that matches no clip falls back to the grid, yet the library controls stay hidden,
    // unlike in the plain grid above.
    model.setSelectedClipID(QStringLiteral("NO-SUCH-CLIP"));
    QCOMPARE(workspace->content(), Content::Grid);
    QVERIFY(!workspace->showsLibraryControls());
    QVERIFY(scene.missingSymbols().isEmpty());
}

void WindowViewsTests::sidebarOfAnEmptyLibrary()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    auto scene = setup.window();
    SidebarModel* sidebar = sidebarOf(*scene);
    QVERIFY(sidebar);
    // Without a library just these four rows exist. "Connect NAS…" carries -1 where the others
    // have a count of 0, and "All footage" is selected from the start.
    QCOMPARE(describe(*sidebar), (QStringList{"Favorites|heart|0|0", "-", "Connect NAS…|network|-1|0",
                                              "All footage|film|0|1"}));
    QCOMPARE(sidebar->archiveCount(), 0);
    QVERIFY(sidebar->archiveSelected());
    QCOMPARE(sidebar->attentionCount(), 0);
    QVERIFY(!sidebar->showsStatus());
    // shown() is true for null, so this passes only if the row exists and is hidden. The same goes
    // for the status block below.
    QVERIFY(!test::WindowScene::shown(scene->item(QStringLiteral("sidebarRow:Needs attention"))));
    QVERIFY(!test::WindowScene::shown(scene->item(QStringLiteral("preparationStatus"))));
    const QStringList texts = scene->shownTexts();
    QVERIFY(texts.contains(QStringLiteral("Stored on this computer")));
    QVERIFY(texts.contains(QStringLiteral("Agent connections")));
    QVERIFY(texts.contains(QStringLiteral("QUORVANE")));
    QVERIFY(scene->missingSymbols().isEmpty());
}

// Changes the footage through an edited snapshot first, then adds a network source through the
// catalogue and takes it offline and back.
void WindowViewsTests::sidebarCountsAttentionAndNetworkSources()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    SidebarModel* sidebar = sidebarOf(*scene);
    // All five files count, the broken one included; that one is also the single clip needing
    // attention.
    QCOMPARE(sidebar->archiveCount(), 5);
    QCOMPARE(sidebar->attentionCount(), 1);
    QVERIFY(test::WindowScene::shown(scene->item(QStringLiteral("sidebarRow:Needs attention"))));
    QCOMPARE(rowNamed(*sidebar, "Footage").count, 5);

    // A favourite counts once; a clip fixed leaves nothing needing attention.
    model.receive(test::edited(model,
                         [](LibrarySnapshot& snapshot) {
                             // The edit works on a copy of the snapshot. The catalogue on disk is
                             // not touched.
                             snapshot.clips = test::editedClips(snapshot.clips, [](Clip& clip) {
                                 clip.favorite = clip.relativePath == "Harbour.mov";
                                 if (clip.status == "failed")
                                     clip.status = "ready";
                                 return true;
                             });
                         }),
                  model.progress());
    // The first row is "Favorites".
    QCOMPARE(sidebar->rows().front().count, 1);
    QCOMPARE(sidebar->attentionCount(), 0);
    QTRY_VERIFY(!test::WindowScene::shown(scene->item(QStringLiteral("sidebarRow:Needs attention"))));

    test::TempDir share;
    LibraryRoot candidate = Catalogue::prepareRoot(share.path());
    candidate.name = "Studio";
    candidate.sourceType = "nas";
    candidate.remountURL = "smb://u:p@Server/share?x#y";
    const LibraryRoot root = model.catalogue().registerRoot(candidate);
    // Written to the catalogue, so the sidebar shows it only after a reload. The title tells when
    // it has arrived, as it is put together from the name, the kind of source and its state.
    model.catalogue().setAvailability(root.id, false, std::nullopt);
    model.reload();
    QTRY_VERIFY(rowOf(*sidebar, "Studio · NAS · Offline") >= 0);
    const SidebarModel::Row& offline = rowNamed(*sidebar, "Studio · NAS · Offline");
    QCOMPARE(offline.icon, QStringLiteral("externaldrive.badge.exclamationmark"));
    QCOMPARE(offline.count, 0);
    QCOMPARE(offline.fileManagerURL, QStringLiteral("smb://server/share"));
    model.catalogue().setAvailability(root.id, true, candidate.path);
    model.reload();
    // Online again, the row loses "· Offline" and with it its old title, so it is looked up
    // afresh.
    QTRY_VERIFY(rowOf(*sidebar, "Studio · NAS") >= 0);
    QCOMPARE(rowNamed(*sidebar, "Studio · NAS").icon, QStringLiteral("network"));
    QCOMPARE(rowNamed(*sidebar, "Footage").icon, QStringLiteral("externaldrive"));
}

void WindowViewsTests::sidebarFoldersAndHighlights()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    SidebarModel* sidebar = sidebarOf(*scene);
    // Looks the row up on each call, because the rows may have been rebuilt since the last one.
    const auto indent = [&](const QString& path) { return rowNamed(*sidebar, path).indent; };
    // The first level starts at 34 and each further one adds 10, up to 74. "A/B/C/D/E" is the
    // fifth level, 34 + 4 × 10 = 74. The sixth would come to 84 but stays at 74, so that deep
    // folders keep room for their names.
    QCOMPARE(indent("A"), 34);
    QCOMPARE(indent("A/B"), 44);
    QCOMPARE(indent("A/B/C/D/E"), 74);
    QCOMPARE(indent("A/B/C/D/E/F"), 74);
    // Folders come below their source, and a subfolder directly follows its parent.
    QVERIFY(rowOf(*sidebar, "A") > rowOf(*sidebar, "Footage"));
    QVERIFY(rowOf(*sidebar, "A/B") == rowOf(*sidebar, "A") + 1);
    QQuickItem* folderRow = scene->item(QStringLiteral("folderRow:A/B"));
    QVERIFY(folderRow);

    const std::string footage = test::windowFootage().rootID();
    const auto selected = [&](const QString& title) { return rowNamed(*sidebar, title).selected; };
    // A folder's id is its source's id, a colon and the relative path.
    model.selectLibrary(std::optional(QString::fromStdString(footage)), std::optional(QString::fromStdString(footage + ":A/B")));
    QVERIFY(selected("A/B"));
    QVERIFY(!selected("Footage"));
    model.selectLibrary(std::optional(QString::fromStdString(footage)), std::nullopt);
    QVERIFY(selected("Footage"));
    QVERIFY(!selected("A/B"));
    QVERIFY(!sidebar->archiveSelected());
    // A selected source keeps its highlight on the Discover page, so two rows are highlighted at
    // once.
    model.setPage(LibraryPage::Discover);
    QVERIFY(selected("Footage"));
    QVERIFY(sidebar->discoverSelected());

    // The third argument asks for clips needing attention. That still counts as the archive, but
    // "All footage" gives up its highlight.
    model.selectLibrary(std::nullopt, std::nullopt, true);
    QVERIFY(sidebar->attentionSelected());
    QVERIFY(sidebar->archiveSelected());
    QVERIFY(!selected("All footage"));
    model.selectLibrary(std::nullopt, std::nullopt, false);
    QVERIFY(selected("All footage"));

    // Set straight on the model, without a catalogue entry, so the count shown is just the one
    // given here.
    LibraryCollection trips;
    trips.id = "C1";
    trips.name = "Trips";
    trips.clipCount = 2;
    model.setCollections({trips});
    model.setSelectedCollectionID(QStringLiteral("C1"));
    QVERIFY(selected("Trips"));
    QCOMPARE(rowNamed(*sidebar, "Trips").count, 2);
    // Unlike a source, a collection loses its highlight when the page changes to Discover.
    model.setPage(LibraryPage::Discover);
    QVERIFY(!selected("Trips"));

    // Feature colours tint the title whether highlighted or not; highlighted, the feature
    // colour at 12 % lies behind.
    QQuickItem* discover = scene->item(QStringLiteral("sidebarRow:Discover"));
    QQuickItem* shotlists = scene->item(QStringLiteral("sidebarRow:Shotlists"));
    QCOMPARE(colourOf(child(discover, "sidebarRowTitle"), "color").name(), QStringLiteral("#b9a2f2"));
    QCOMPARE(colourOf(child(shotlists, "sidebarRowTitle"), "color").name(), QStringLiteral("#f2b58f"));
    QObject* highlight = child(discover, "sidebarRowHighlight");
    QVERIFY(highlight->property("visible").toBool());
    // rgb() ignores the alpha, so the colour is compared here and the 12 % on the next line.
    QCOMPARE(colourOf(highlight, "color").rgb(), QColor("#b9a2f2").rgb());
    QVERIFY(qAbs(colourOf(highlight, "color").alphaF() - 0.12) < 0.01);
    QVERIFY(!child(shotlists, "sidebarRowHighlight")->property("visible").toBool());
    QQuickItem* archive = scene->item(QStringLiteral("sidebarRow:Archive"));
    // Archive has no feature colour: its highlight is the palette's selection colour and its icon
    // the accent.
    model.setPage(LibraryPage::Archive);
    model.selectLibrary(std::nullopt, std::nullopt, false);
    QCOMPARE(colourOf(child(archive, "sidebarRowHighlight"), "color").name(), QStringLiteral("#283e34"));
    QCOMPARE(colourOf(child(archive, "sidebarRowIcon"), "color").name(), QStringLiteral("#82e8b1"));
    QCOMPARE(child(archive, "sidebarRowTitle")->property("font").value<QFont>().weight(), QFont::Medium);
    QVERIFY(scene->missingSymbols().isEmpty());
}

// Clicks the real rows and reads the model after each, then calls the two source commands on the
// sidebar directly, where the outcome depends on folders on disk.
void WindowViewsTests::sidebarRowsReachTheirCommands()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    const std::string footage = test::windowFootage().rootID();

    scene->click(scene->item(QStringLiteral("sidebarRow:Footage")));
    QCOMPARE(model.selectedRootID(), QString::fromStdString(footage));
    scene->click(scene->item(QStringLiteral("folderRow:A")));
    QCOMPARE(model.selectedDirectoryID(), QString::fromStdString(footage + ":A"));
    // Comes after a source and a folder were selected, so the empty root id shows that this row
    // clears them.
    scene->click(scene->item(QStringLiteral("sidebarRow:Needs attention")));
    QVERIFY(model.showOnlyIssues());
    QCOMPARE(model.selectedRootID(), std::nullopt);
    scene->click(scene->item(QStringLiteral("sidebarRow:All footage")));
    QVERIFY(!model.showOnlyIssues());
    scene->click(scene->item(QStringLiteral("sidebarRow:Connect NAS…")));
    QVERIFY(model.showNASConnection());
    // Closed again, so that the sheet does not lie over the rows clicked next.
    model.setShowNASConnection(false);
    QSignalSpy chooser(&model, &AppModel::folderRequested);
    scene->click(scene->item(QStringLiteral("sectionPlus:SOURCES")));
    QTRY_COMPARE(chooser.count(), 1);
    model.folderChosen(QUrl());
    scene->click(scene->item(QStringLiteral("agentConnections")));
    QVERIFY(model.showMCPSettings());
    model.setShowMCPSettings(false);

    // "Reconnect" looks the sources up again: a folder renamed back comes online.
    test::TempDir outside;
    const std::filesystem::path folder = outside / "Moved";
    std::filesystem::create_directories(folder);
    model.addFolder(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    SidebarModel* sidebar = sidebarOf(*scene);
    // Waits for the run to end as well, so that the folder is not renamed in the middle of a scan.
    QTRY_VERIFY(rowOf(*sidebar, "Moved") >= 0 && !model.progress().running);
    // The source's path is gone now, and recoverSources() has to notice it. The check happens in
    // the background, hence the longer time-out.
    std::filesystem::rename(folder, outside / "Away");
    model.recoverSources();
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(*sidebar, "Moved · Offline") >= 0, 10'000);
    std::filesystem::rename(outside / "Away", folder);
    // The row is looked up by its offline title at the moment of the call, since indexes shift
    // when the rows are rebuilt.
    sidebar->reconnect(rowOf(*sidebar, "Moved · Offline"));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(*sidebar, "Moved") >= 0, 10'000);

    // "Locate source…" selects an unselected source first, then asks for its place.
    model.selectLibrary(std::nullopt, std::nullopt);
    FolderRequest asked;
    connect(&model, &AppModel::folderRequested, this, [&](const FolderRequest& request) { asked = request; });
    sidebar->locate(rowOf(*sidebar, "Footage"));
    QCOMPARE(model.selectedRootID(), QString::fromStdString(footage));
    QTRY_COMPARE(asked.title, QStringLiteral("Locate Footage to reconnect its original footage."));
    model.folderChosen(QUrl());
}

// Opens the context menu for four network sources and compares its visible items. Only an address
// that is a valid SMB one may offer the file manager.
void WindowViewsTests::sidebarSourceMenu()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    SidebarModel* sidebar = sidebarOf(*scene);
    // Takes over the scheme for this test, so the link is recorded and no file manager opens.
    OpenedURLs opened(QStringLiteral("smb"));

    // One usable SMB address, two of other schemes, and one that does not parse because its
    // bracket is never closed.
    const std::pair<const char*, const char*> addresses[] = {
        {"Studio", "smb://u:p@Server/share?x#y"}, {"Local", "file:///srv/share"},
        {"Web", "http://server/share"},           {"Broken", "smb://[oops"},
    };
    // The folders are held here for the length of the test, so that the registered sources keep
    // existing.
    std::vector<test::TempDir> folders(std::size(addresses));
    for (std::size_t index = 0; index < std::size(addresses); ++index) {
        LibraryRoot candidate = Catalogue::prepareRoot(folders[index].path());
        candidate.name = addresses[index].first;
        candidate.sourceType = "nas";
        candidate.remountURL = addresses[index].second;
        model.catalogue().registerRoot(candidate);
    }
    model.reload();
    // All four were registered before the reload, so waiting for one of them is enough.
    QTRY_VERIFY(rowOf(*sidebar, "Web · NAS") >= 0);

    const auto menuFor = [&](const QString& title) {
        // A list creates delegates only around its visible part. Without scrolling there, the
        // row's item might not exist or could lie outside the window, where a click would miss it.
        QMetaObject::invokeMethod(scene->find(QStringLiteral("sidebarList")), "positionViewAtIndex",
                                  Q_ARG(int, rowOf(*sidebar, title)), Q_ARG(int, 2 /* ListView.Contain */));
        QQuickItem* row = scene->item(QStringLiteral("sidebarRow:") + title);
        scene->click(row, Qt::RightButton);
        QObject* menu = scene->find(QStringLiteral("sourceMenu"));
        QStringList items;
        // The QTRY macros return without a value and cannot be used in a lambda that gives a list.
        // If the menu stays closed, the empty list makes the caller's comparison fail.
        if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }))
            return items;
        // Items that do not apply are hidden and not removed, so visibility decides what is
        // listed.
        for (const char* name : {"reconnectItem", "locateItem", "fileManagerItem"})
            if (scene->item(name)->isVisible())
                items.append(scene->item(name)->property("text").toString());
        return items;
    };
    QCOMPARE(menuFor("Studio · NAS"), (QStringList{"Reconnect", "Locate source…", "Connect in File Manager"}));
    QVERIFY(QMetaObject::invokeMethod(scene->item(QStringLiteral("fileManagerItem")), "triggered"));
    QTRY_COMPARE(opened.urls, QStringList{"smb://server/share"});
    // The same menu serves all rows, so it has to be closed before the next row opens it.
    // Otherwise the wait for "opened" could succeed on the old one.
    QTRY_VERIFY(!scene->find(QStringLiteral("sourceMenu"))->property("visible").toBool());
    for (const char* title : {"Local · NAS", "Web · NAS", "Broken · NAS"}) {
        QCOMPARE(menuFor(title), (QStringList{"Reconnect", "Locate source…"}));
        QTest::keyClick(&scene->window(), Qt::Key_Escape);
        QTRY_VERIFY(!scene->find(QStringLiteral("sourceMenu"))->property("visible").toBool());
    }
    // The command is called past the menu here, on a row whose address is not SMB. The recorded
    // list must stay at one entry.
    sidebar->connectInFileManager(rowOf(*sidebar, "Web · NAS"));
    QCOMPARE(opened.urls.size(), 1);
}

// Goes through the page rows first, then follows one collection from its creation through
// selection and renaming to its removal.
void WindowViewsTests::sidebarPagesAndCollectionsReachTheirCommands()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    SidebarModel* sidebar = sidebarOf(*scene);

    scene->click(scene->item(QStringLiteral("sidebarRow:Discover")));
    QTRY_COMPARE(model.page(), LibraryPage::Discover);
    scene->click(scene->item(QStringLiteral("sidebarRow:Shotlists")));
    QTRY_COMPARE(model.page(), LibraryPage::Shotlists);
    scene->click(scene->item(QStringLiteral("sidebarRow:Archive")));
    QTRY_COMPARE(model.page(), LibraryPage::Archive);
    scene->click(scene->item(QStringLiteral("sidebarRow:Favorites")));
    // Favourites are a filter on the archive, so the archive is no longer at its starting view
    // until "All footage" resets it.
    QTRY_VERIFY(model.favoritesOnly());
    QVERIFY(!model.archiveHome());
    scene->click(scene->item(QStringLiteral("sidebarRow:All footage")));
    QTRY_VERIFY(model.archiveHome());

    scene->click(scene->item(QStringLiteral("sectionPlus:COLLECTIONS")));
    QTRY_VERIFY(model.showCollectionEditor());
    // No id means that the editor makes a new collection. Renaming, further down, opens the same
    // editor with the collection's id and name.
    QCOMPARE(model.editingCollectionID(), std::nullopt);
    model.setShowCollectionEditor(false);

    // Created in the catalogue behind the model's back, so the model has to be asked to read its
    // collections again.
    const std::string reels = model.catalogue().createCollection("Reels & Rushes");
    model.refreshOrganization();
    QTRY_VERIFY(rowOf(*sidebar, "Reels & Rushes") >= 0);
    scene->click(scene->item(QStringLiteral("sidebarRow:Reels & Rushes")));
    QTRY_COMPARE(model.selectedCollectionID(), QString::fromStdString(reels));
    QTRY_VERIFY(sidebar->rows()[std::size_t(rowOf(*sidebar, "Reels & Rushes"))].selected);

    // Gives a bool instead of checking by itself, so that QVERIFY in the test function can stop
    // the test.
    const auto openMenu = [&] {
        scene->click(scene->item(QStringLiteral("sidebarRow:Reels & Rushes")), Qt::RightButton);
        QObject* menu = scene->find(QStringLiteral("collectionMenu"));
        return QTest::qWaitFor([&] { return menu->property("opened").toBool(); });
    };
    QVERIFY(openMenu());
    QVERIFY(QMetaObject::invokeMethod(scene->item(QStringLiteral("renameCollectionItem")), "triggered"));
    QTRY_VERIFY(model.showCollectionEditor());
    QCOMPARE(model.editingCollectionID(), QString::fromStdString(reels));
    QCOMPARE(model.collectionName(), QStringLiteral("Reels & Rushes"));
    model.setShowCollectionEditor(false);

    // The menu must have closed after the renaming, or openMenu() would find it still open.
    QTRY_VERIFY(!scene->find(QStringLiteral("collectionMenu"))->property("visible").toBool());
    QVERIFY(openMenu());
    QVERIFY(QMetaObject::invokeMethod(scene->item(QStringLiteral("removeCollectionItem")), "triggered"));
    // Removal has to take away three things: the row, the collection in the model and the
    // selection that pointed to it. Each is waited for, as they need not change in the same step.
    QTRY_VERIFY(rowOf(*sidebar, "Reels & Rushes") < 0);
    QTRY_VERIFY(model.collections().empty());
    QTRY_COMPARE(model.selectedCollectionID(), std::nullopt);
}

// Feeds the model snapshots and progress by hand, so each state holds still while its texts are
// read. No run is going on.
void WindowViewsTests::preparationStatusCases()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QObject* block = scene->find(QStringLiteral("preparationStatus"));
    auto* status = block->property("status").value<PreparationStatus*>();
    QVERIFY(status);
    QVERIFY(test::WindowScene::shown(qobject_cast<QQuickItem*>(block)));

    // Idle: the library line counts ready clips only.
    QCOMPARE(status->title(), QStringLiteral("Ready to browse"));
    QVERIFY(!status->busy());
    // Five files less the broken one.
    QCOMPARE(status->libraryLine(), QStringLiteral("4 clips in your library"));
    QVERIFY(test::WindowScene::shown(scene->item(QStringLiteral("statusRescan"))));

    // Scanning: the folder, then the clip; failed clips fill the bar, not "clips ready".
    model.receive(model.snapshot(), test::runProgress(true, "A/B"));
    QCOMPARE(status->title(), QStringLiteral("Scanning folders"));
    QVERIFY(!status->dotMuted());
    QCOMPARE(status->currentItem(), QStringLiteral("A/B"));
    // The bar counts clips that are finished either way: 4 ready and 1 failed make 5 of 5, while
    // the line below it still names 4. So the bar can fill up although a clip failed.
    QCOMPARE(status->progressValue(), 5.0);
    QCOMPARE(status->progressTotal(), 5.0);
    QCOMPARE(status->readyLine(), QStringLiteral("4 of 5 clips ready"));
    // No clip was added in this progress, so the line is empty and its item hidden.
    QCOMPARE(status->queueLine(), QString());
    QCOMPARE(status->buttonTitle(), QStringLiteral("Pause"));
    QVERIFY(!test::WindowScene::shown(scene->item(QStringLiteral("statusQueue"))));
    // A current clip takes the place of the folder, although the folder is still given. The 2
    // added clips bring the queue line back.
    model.receive(model.snapshot(), test::runProgress(true, "A/B", "Harbour.mov", 2));
    QCOMPARE(status->currentItem(), QStringLiteral("Harbour.mov"));
    QCOMPARE(status->queueLine(), QStringLiteral("2 clips added to the queue"));
    QTRY_VERIFY(test::WindowScene::shown(scene->item(QStringLiteral("statusQueue"))));
    model.receive(model.snapshot(), test::runProgress(false, "", "Harbour.mov"));
    QCOMPARE(status->title(), QStringLiteral("Preparing previews"));

    // An empty snapshot while running: an empty bar of 1.
    model.receive(test::edited(model, [](LibrarySnapshot& snapshot) { snapshot.clips.clear(); }), test::runProgress(false));
    QCOMPARE(status->progressValue(), 0.0);
    // The total is kept at 1 with no clips at all, because a range from 0 to 0 would give the bar
    // no length to fill.
    QCOMPARE(status->progressTotal(), 1.0);
    QCOMPARE(status->readyLine(), QStringLiteral("0 of 0 clips ready"));
    model.receive(model.snapshot(), IndexProgress());
    QCOMPARE(status->title(), QStringLiteral("Ready to browse"));
    // The emptied snapshot is still the one shown, since only the progress was changed.
    QCOMPARE(status->libraryLine(), QStringLiteral("0 clips in your library"));
}

// Checks the label and title for each kind of place, then which buttons can be used during and
// after a run.
void WindowViewsTests::toolbarCases()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    auto* toolbar = scene->find(QStringLiteral("toolbar"))->property("toolbarState").value<ToolbarState*>();
    QVERIFY(toolbar);
    const auto controlsShown = [&] { return test::WindowScene::shown(scene->item(QStringLiteral("libraryControls"))); };
    QCOMPARE(toolbar->pageLabel(), QStringLiteral("ARCHIVE"));
    QCOMPARE(toolbar->locationTitle(), QStringLiteral("Your library"));
    QVERIFY(controlsShown());
    QVERIFY(!test::WindowScene::shown(scene->item(QStringLiteral("backButton"))));
    // The broken clip has failed, so there is something to retry.
    QVERIFY(toolbar->retryEnabled());

    // The title is the file name without its last extension only: "a.b.mov" becomes "a.b", not
    // "a". The second clip is opened while the first is still open, so the title must follow a
    // change of clip too.
    for (const auto& [path, title] : {std::pair{"Harbour.mov", "Harbour"}, std::pair{"A/B/a.b.mov", "a.b"}}) {
        bool accepted = false;
        model.openClip(*model.snapshot().clip(test::windowFootage().clipID(path)), [&](bool done) { accepted = done; });
        QTRY_VERIFY(accepted);
        QCOMPARE(toolbar->locationTitle(), QString::fromLatin1(title));
        QVERIFY(toolbar->showsBack());
        QVERIFY(!controlsShown());
        QVERIFY(test::WindowScene::shown(scene->item(QStringLiteral("backButton"))));
    }
    scene->click(scene->item(QStringLiteral("backButton")));
    QCOMPARE(model.selectedClipID(), std::nullopt);

    model.setPage(LibraryPage::Discover);
    QCOMPARE(toolbar->pageLabel(), QStringLiteral("DISCOVER"));
    QVERIFY(!controlsShown());
    // With a source selected and no shotlist chosen, the title names the source. Choosing a
    // shotlist below replaces it with the list's own title.
    model.selectLibrary(std::optional(QString::fromStdString(test::windowFootage().rootID())), std::nullopt);
    model.setPage(LibraryPage::Shotlists);
    QCOMPARE(toolbar->locationTitle(), QStringLiteral("Footage"));
    Shotlist list;
    list.id = "S1";
    list.title = "Opening & close";
    model.setShotlists({list});
    model.setSelectedShotlistID(QStringLiteral("S1"));
    QCOMPARE(toolbar->pageLabel(), QStringLiteral("SHOTLISTS"));
    QCOMPARE(toolbar->locationTitle(), QStringLiteral("Opening & close"));
    // The label is read as well as the state, to show that the ampersand reaches the window
    // unchanged.
    QCOMPARE(scene->item(QStringLiteral("locationTitle"))->property("text").toString(),
             QStringLiteral("Opening & close"));

    // During a run "Add Folder" is disabled, drawn at 0.45; "Prepare / Rescan" stays.
    model.setPage(LibraryPage::Archive);
    model.setSelectedShotlistID(std::nullopt);
    model.receive(model.snapshot(), test::runProgress(false));
    QQuickItem* addFolder = scene->item(QStringLiteral("addFolderButton"));
    QVERIFY(!addFolder->isEnabled());
    QCOMPARE(addFolder->opacity(), 0.45);
    QVERIFY(scene->find(QStringLiteral("prepareItem"))->property("enabled").toBool());
    // Every clip is set to ready and the run is over, so "Add Folder" comes back while retrying is
    // switched off.
    model.receive(test::edited(model,
                         [](LibrarySnapshot& snapshot) {
                             snapshot.clips = test::editedClips(snapshot.clips, [](Clip& clip) {
                                 clip.status = "ready";
                                 return true;
                             });
                         }),
                  IndexProgress());
    QVERIFY(addFolder->isEnabled());
    QVERIFY(!toolbar->retryEnabled());
    QVERIFY(!scene->find(QStringLiteral("retryItem"))->property("enabled").toBool());
    QSignalSpy chooser(&model, &AppModel::folderRequested);
    // The click proves that the button works again and does not merely look enabled.
    scene->click(addFolder);
    QTRY_COMPARE(chooser.count(), 1);
    model.folderChosen(QUrl());
}

// Tests both directions for each control: the user's action reaches the model, and a later change
// in the model still reaches the control.
void WindowViewsTests::toolbarControlsFollowTheModel()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QQuickItem* slider = scene->item(QStringLiteral("coverSizeSlider"));
    QCOMPARE(slider->property("value").toDouble(), model.cardSize());
    QQuickWindow& window = scene->window();
    // Starts at the middle of the slider and ends 20 pixels to the right, in window coordinates as
    // the mouse functions need them.
    const QPoint start = slider->mapToScene({slider->width() / 2, slider->height() / 2}).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, {}, start);
    QTest::mouseMove(&window, start + QPoint(20, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(20, 0));
    QTRY_VERIFY(model.cardSize() > 260);
    QCOMPARE(slider->property("value").toDouble(), model.cardSize());
    // Set from the model after the drag, to show that the user's own change has not cut the slider
    // off from it.
    model.setCardSize(200);
    QCOMPARE(slider->property("value").toDouble(), 200.0);

    scene->click(scene->item(QStringLiteral("optionsButton")));
    QObject* menu = scene->find(QStringLiteral("optionsMenu"));
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem* newest = scene->item(QStringLiteral("newestFirstItem"));
    scene->click(newest);
    QTRY_VERIFY(model.sortNewest());
    // The click has just checked the item, so turning the setting off and on from the model shows
    // that the mark still follows it.
    model.setSortNewest(false);
    QVERIFY(!newest->property("checked").toBool());
    model.setSortNewest(true);
    QVERIFY(newest->property("checked").toBool());
}

// Checks the panel's texts and layout, then its buttons during a run, and last a folder that
// cannot be added.
void WindowViewsTests::onboardingPanel()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QQuickItem* panel = scene->item(QStringLiteral("onboarding"));
    QVERIFY(test::WindowScene::shown(panel));
    const QStringList texts = scene->shownTexts();
    // Each search begins after the previous hit, so the texts must appear in this order, with
    // others allowed in between. A missing text gives -1, which is never above last, so it fails
    // too, even as the first.
    qsizetype last = -1;
    for (const char* expected : {"Everything you've shot.\nA place to find it.",
                                 "Turn a footage folder into a visual library.\nBrowse the moments inside every clip, "
                                 "then press play.",
                                 "Connect NAS…", "Choose Folder or Drive", "Originals stay in place", "Works locally",
                                 "You can also drop a folder anywhere in this window."}) {
        const qsizetype at = texts.indexOf(QString::fromUtf8(expected), last + 1);
        QVERIFY2(at > last, expected);
        last = at;
    }
    QQuickItem* choose = scene->item(QStringLiteral("onboardingChooseFolder"));
    QQuickItem* connectNAS = scene->item(QStringLiteral("onboardingConnectNAS"));
    // The gap from the bottom of the upper button to the top of the lower one. Both positions
    // count from the same parent.
    QCOMPARE(choose->y() - (connectNAS->y() + connectNAS->height()), 32.0);
    QVERIFY(choose->property("primary").toBool());
    QVERIFY(!connectNAS->property("primary").toBool());

    // During a run this button stays usable, in contrast to "Add Folder" in the toolbar.
    model.receive(model.snapshot(), test::runProgress(true));
    QVERIFY(choose->isEnabled());
    QCOMPARE(choose->opacity(), 1.0);
    model.receive(model.snapshot(), IndexProgress());

    scene->click(connectNAS);
    QVERIFY(model.showNASConnection());
    model.setShowNASConnection(false);

    // A folder that cannot be connected leaves the panel and shows the notice.
    model.addFolder(QUrl::fromLocalFile(QStringLiteral("/no/such/footage")));
    QTRY_VERIFY(model.message().has_value());
    QTRY_VERIFY(scene->find(QStringLiteral("noticeAlert"))->property("opened").toBool());
    QVERIFY(test::WindowScene::shown(scene->item(QStringLiteral("onboarding"))));
    QVERIFY(scene->missingSymbols().isEmpty());
}

// Follows the sheet through an address it refuses and through its four ways of closing, counting
// the dismissals all along.
void WindowViewsTests::networkShareSheet()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QObject* sheet = scene->find(QStringLiteral("networkShareSheet"));
    QVERIFY(sheet);
    // The signal is declared in QML and has no C++ member to point to, so it is named as a string.
    QSignalSpy dismissed(sheet, SIGNAL(dismissed()));
    QVERIFY(!sheet->property("opened").toBool());

    model.connectNAS();
    QTRY_VERIFY(sheet->property("opened").toBool());
    const QStringList texts = scene->shownTexts();
    for (const char* text :
         {"Connect a NAS",
          "Connect your SMB share in the file manager, then choose its footage folder. This system handles your NAS "
          "login; previews and the catalogue stay on this computer.",
          "Open in File Manager", "Choose mounted folder…",
          "Mounted SMB support is awaiting validation on a real NAS.", "Done"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    QCOMPARE(scene->item(QStringLiteral("nasAddressField"))->property("text").toString(), QStringLiteral("smb://"));

    // Return calls nothing; "Open in File Manager" with a non-SMB address gives the model's
    // notice and the sheet stays, under the notice.
    QQuickItem* field = scene->item(QStringLiteral("nasAddressField"));
    // The field is cleared and then typed into key by key, so the address reaches the model the
    // way a user's typing does.
    field->forceActiveFocus();
    field->setProperty("text", QString());
    for (const char key : std::string("ftp://x"))
        QTest::keyClick(&scene->window(), key);
    QCOMPARE(model.nasAddress(), QStringLiteral("ftp://x"));
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    QVERIFY(!model.message());
    scene->click(scene->item(QStringLiteral("openInFileManager")));
    QTRY_VERIFY(model.message().has_value());
    QObject* notice = scene->find(QStringLiteral("noticeAlert"));
    QTRY_VERIFY(notice->property("opened").toBool());
    QVERIFY(sheet->property("opened").toBool());
    // Both are open at once, and the higher z keeps the notice in front, where it can be read and
    // answered.
    QVERIFY(notice->property("z").toDouble() > sheet->property("z").toDouble());
    model.setMessage(std::nullopt);
    QTRY_VERIFY(!notice->property("visible").toBool());
    // Closing the notice must not take the sheet with it: the flag still stands and no dismissal
    // has been counted.
    QVERIFY(model.showNASConnection());
    QCOMPARE(dismissed.count(), 0);

    // "Done", Escape and the flag turned false each close it once.
    scene->click(scene->item(QStringLiteral("nasDone")));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QVERIFY(!model.showNASConnection());
    // The exact count matters. The button also turns the flag false, and a sheet that reported
    // both would give 2 here.
    QCOMPARE(dismissed.count(), 1);
    model.connectNAS();
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QVERIFY(!model.showNASConnection());
    QCOMPARE(dismissed.count(), 2);
    model.connectNAS();
    QTRY_VERIFY(sheet->property("opened").toBool());
    model.setShowNASConnection(false);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(dismissed.count(), 3);

    // "Choose mounted folder…" closes the sheet before the chooser opens.
    model.connectNAS();
    QTRY_VERIFY(sheet->property("opened").toBool());
    // Empty until the request arrives, then the flag as it was at that very moment. Reading the
    // flag after the click could not tell which of the two came first.
    std::optional<bool> flagWhenAsked;
    connect(&model, &AppModel::folderRequested, this, [&] { flagWhenAsked = model.showNASConnection(); });
    scene->click(scene->item(QStringLiteral("chooseMountedFolder")));
    QTRY_VERIFY(flagWhenAsked.has_value());
    QCOMPARE(*flagWhenAsked, false);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(dismissed.count(), 4);
    model.folderChosen(QUrl());
}

// Closes the notice by its button and by Escape, and checks each time that the model's message is
// cleared with it.
void WindowViewsTests::noticeAlert()
{
    test::WindowSetup setup(true);
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QObject* notice = scene->find(QStringLiteral("noticeAlert"));
    const QString text = QStringLiteral("Folders & files could not be read.");
    model.setMessage(text);
    QTRY_VERIFY(notice->property("opened").toBool());
    QCOMPARE(notice->property("title").toString(), QStringLiteral("Library notice"));
    QVERIFY(scene->shownTexts().contains(text));
    scene->click(scene->item(QStringLiteral("noticeOK")));
    QTRY_COMPARE(model.message(), std::nullopt);
    QTRY_VERIFY(!notice->property("visible").toBool());

    // The same text as before has to open the notice again, which works only if closing it really
    // cleared the message.
    model.setMessage(text);
    QTRY_VERIFY(notice->property("opened").toBool());
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    QTRY_COMPARE(model.message(), std::nullopt);
    QTRY_VERIFY(!notice->property("visible").toBool());
    // The test ends with the notice open, so the window is also taken down in that state.
    model.setMessage(text);
    QTRY_VERIFY(notice->property("opened").toBool());
}

// Starts from an empty storage with the footage folder given on the command line, and lets the
// real scan and preparation run to their end.
void WindowViewsTests::runAsAUserWould()
{
    test::WindowSetup setup(true);
    const QString footage = QString::fromStdString(test::windowFootage().footage().string());
    QVERIFY(setup.start(test::modelOptions(setup.storage(), {QStringLiteral("--library"), footage})));
    AppModel& model = setup.model();
    auto scene = setup.window();
    auto* status = scene->find(QStringLiteral("preparationStatus"))->property("status").value<PreparationStatus*>();
    // Collects each title once per change, beginning with the one shown now. Short states would be
    // missed by polling, so the list is filled from the signal.
    QStringList titles{status->title()};
    connect(status, &PreparationStatus::changed, this, [&] {
        if (titles.constLast() != status->title())
            titles.append(status->title());
    });
    // The title may read "Ready to browse" before the run has begun. Asking for a second recorded
    // title keeps the wait from ending at that point.
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running && status->title() == QStringLiteral("Ready to browse") &&
                                 titles.size() > 1,
                             60'000);
    // One of the two titles is enough, because either phase may pass between two progress updates.
    QVERIFY2(titles.contains(QStringLiteral("Scanning folders")) || titles.contains(QStringLiteral("Preparing previews")),
             qPrintable(titles.join(", ")));
    QCOMPARE(titles.constLast(), QStringLiteral("Ready to browse"));
    // The run's last snapshot may follow its last progress.
    QTRY_COMPARE_WITH_TIMEOUT(status->libraryLine(), QStringLiteral("4 clips in your library"), 20'000);

    SidebarModel* sidebar = sidebarOf(*scene);
    QVERIFY(rowOf(*sidebar, QStringLiteral("Footage")) >= 0);
    for (const char* folder : {"A", "A/B", "A/B/C/D/E/F"})
        QVERIFY2(test::WindowScene::shown(scene->item(QStringLiteral("folderRow:") + folder)), folder);
    // With footage in the library the panel no longer exists, so the look-up gives null.
    QVERIFY(!scene->item(QStringLiteral("onboarding")));
    QVERIFY(test::WindowScene::shown(scene->item(QStringLiteral("preparationStatus"))));
    QVERIFY(scene->missingSymbols().isEmpty());
}

} // namespace quorv

// The generated moc code is included after this, because the Q_OBJECT classes are declared in this
// source file and not in a header.
QTEST_MAIN(quorv::WindowViewsTests)
#include "WindowViewsTests.moc"
