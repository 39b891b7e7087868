// The search bar and its filter popup in the main window over a real model, offscreen: the
// visual status, codec list and date stamps as tables; the field, its prompt, clear button
// and Ctrl+F; a real visual preparation with the tiny CLIP model, paused from the bar; and
// every filter control writing the model's filters and showing them again.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "WindowFootage.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "App/Model/CodecList.h"
#include "App/Model/FilterDateRow.h"
#include "App/Model/VisualStatus.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Search/CLIPEncoder.h"

#include <QLocale>
#include <QQuickItem>
#include <QTimeZone>
#include <QtTest>
#include <sqlite3.h>

namespace quorv {

// The first three tests are tables over plain functions and need no window. The others each build
// a WindowSetup with its own storage and model, drive the controls with real clicks and keys, and
// check both directions: what a control writes into the model, and what the control shows after
// the model changed by itself.
class SearchViewsTests : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function and every table row, also
    // when the test has failed.
    void init();
    void cleanup();

    void visualStatusTable_data();
    void visualStatusTable();
    void codecListTable_data();
    void codecListTable();
    void stampTable_data();
    void stampTable();

    void promptsFollowTheMode();
    void clearButtonEmptiesOnlyTheText();
    void ctrlFFocusesTheFieldWhileTheBarShows();
    void visualPreparationFromTheBar();
    void visualQueryBeforePreparation();

    void popupOpensAndClosesFromItsButton();
    void pickersWriteAndFollowTheFilters();
    void durationBounds();
    void durationInTheLocalesFormat();
    void favoritesAndDateRows();
    void sourceAndCollectionItemsFollowTheModel();

private:
    // The default locale as it was before the current test. durationInTheLocalesFormat replaces it
    // for the whole process.
    QLocale locale_;
};

namespace {

using Scene = test::WindowScene;

// Types the text into the window's focused item, one key at a time.
void typeText(Scene& scene, const QString& text)
{
    // Each character is sent as one Latin-1 byte, so the text given here must not contain anything
    // outside that range.
    for (const QChar character : text)
        QTest::keyClick(&scene.window(), character.toLatin1());
}

// Logs the name of a missing item, because a null pointer by itself would not tell which lookup
// failed. The null is still passed on to the caller.
QQuickItem* required(const Scene& scene, const QString& name)
{
    QQuickItem* item = scene.item(name);
    if (!item)
        qWarning("No item named %s", qPrintable(name));
    return item;
}

// Replaces the focused field's text by typing, then commits with Return.
void typeInto(Scene& scene, QQuickItem* field, const QString& text, bool commit)
{
    // With everything selected, the first key typed replaces the old text. Empty text has no such
    // key, so Backspace deletes the selection instead. Without `commit` the text stays in the
    // field until the focus leaves it, which durationBounds uses.
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    if (text.isEmpty())
        QTest::keyClick(&scene.window(), Qt::Key_Backspace);
    else
        typeText(scene, text);
    if (commit)
        QTest::keyClick(&scene.window(), Qt::Key_Return);
}

// False also when no such popup exists.
bool popupOpened(const Scene& scene, const QString& name)
{
    QObject* popup = scene.find(name);
    return popup && popup->property("opened").toBool();
}

// Opens the combo box of that picker and clicks the item with that text.
bool choose(Scene& scene, const QString& picker, const QString& text)
{
    // Picker names are the visible labels without their spaces, so "File type" becomes
    // "filterPickerFiletype".
    QQuickItem* combo = required(scene, QStringLiteral("filterPicker") + QString(picker).remove(' '));
    if (!combo)
        return false;
    // The text must match an item exactly, including a doubled "&". An unknown text is reported
    // and nothing is clicked.
    const int index = combo->property("model").toStringList().indexOf(text);
    if (index < 0) {
        qWarning() << picker << "has no item" << text;
        return false;
    }
    scene.click(combo);
    auto* popup = combo->property("popup").value<QObject*>();
    // `opened` becomes true only after the opening transition, when the items have come to rest
    // and a click lands where it is aimed.
    if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
        return false;
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* item = nullptr;
    // A list view creates items only around its visible part, and itemAtIndex gives null for the
    // rest. Scrolling the wanted row into view first makes sure that it exists.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    if (!item)
        return false;
    scene.click(item);
    // Waits for the popup to disappear entirely, so that the next click goes to the control
    // beneath and not to the closing popup.
    return QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); });
}

QString shownItem(const Scene& scene, const QString& picker)
{
    QQuickItem* combo = scene.item(QStringLiteral("filterPicker") + QString(picker).remove(' '));
    return combo->property("currentIndex").toInt() < 0 ? QStringLiteral("<none>")
                                                        : combo->property("displayText").toString();
}

// Sorted, so that comparisons do not depend on the order in which the model shows the clips.
std::vector<std::string> visiblePaths(const AppModel& model)
{
    std::vector<std::string> paths;
    for (const Clip& clip : model.visibleClips())
        paths.push_back(clip.relativePath);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The month view of a date picker.
QObject* calendarOf(QQuickItem* picker)
{
    return picker->property("monthView").value<QObject*>();
}

// Searches depth first and returns the first match, the item itself included. It follows the
// visual children, since items created by a view or repeater need not be QObject children of the
// item they are drawn in.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// An item of a popup's content by name.
QQuickItem* inside(QObject* popup, const QString& name)
{
    return findItem(popup->property("contentItem").value<QQuickItem*>(), name);
}

void openFilters(Scene& scene)
{
    // The button toggles, so the popup must be closed when this is called. On return it has opened
    // fully.
    scene.click(required(scene, QStringLiteral("filtersButton")));
    QVERIFY(QTest::qWaitFor([&scene] { return popupOpened(scene, QStringLiteral("filterPopup")); }));
}

// Extra still rows for every clip, each pointing at one of its clip's still files, so that a
// preparation has `copies` times as many stills to encode.
void multiplyStills(const std::filesystem::path& storage, int copies)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open((storage / "catalogue.sqlite").c_str(), &db), SQLITE_OK);
    // n counts from 1 to copies - 1, and joined with the originals this gives `copies` rows per
    // still: 60 adds 59. `copies` must be at least 2, because the first row of n is produced
    // whatever the limit. Suffixed ids and ordinals raised by 1000 * k keep the new rows apart
    // from the old ones, as long as a clip's own ordinals stay below 1000.
    const std::string sql =
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(copies - 1) +
        ") INSERT INTO frames(id, assetID, ordinal, requested, actual, path) "
        "SELECT frames.id || '-copy' || k, assetID, ordinal + 1000 * k, requested, actual, path FROM frames, n";
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Closed before the check, because QVERIFY2 returns from the function on failure. The error
    // text has its own allocation and remains readable after the close.
    sqlite3_close(db);
    QVERIFY2(result == SQLITE_OK, error);
}

} // namespace

void SearchViewsTests::init()
{
    locale_ = QLocale();
}

void SearchViewsTests::cleanup()
{
    QLocale::setDefault(locale_);
}

// The last columns are what the progress bar receives. With nothing to do the total is raised from
// 0 to 1, so that the bar keeps a valid range and stands at 0. While a preparation runs, its
// progress replaces the count of frames already searchable, as in the row with 37 of 480 and 1200
// indexed.
void SearchViewsTests::visualStatusTable_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("preparing");
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("indexed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("showsProgress");
    QTest::addColumn<double>("barValue");
    QTest::addColumn<double>("barTotal");

    const QString prepare = QStringLiteral("Prepare your cached frames once to search what is in your footage.");
    QTest::newRow("nothing prepared") << "visual" << false << 0LL << 0LL << 0LL << prepare << "Prepare visual search"
                                      << false << 0.0 << 1.0;
    QTest::newRow("1200 prepared") << "visual" << false << 0LL << 0LL << 1200LL
                                   << "1200 frames searchable · matches open at their sampled moment"
                                   << "Update visual search" << false << 0.0 << 1.0;
    QTest::newRow("preparing") << "visual" << true << 37LL << 480LL << 1200LL
                               << "Preparing visual search · 37 of 480 frames" << "Pause" << true << 37.0 << 480.0;
    QTest::newRow("preparing nothing") << "visual" << true << 0LL << 0LL << 0LL
                                       << "Preparing visual search · 0 of 0 frames" << "Pause" << true << 0.0 << 1.0;
    // Text, button and values are worked out the same way in metadata mode; only showsProgress
    // turns false.
    QTest::newRow("metadata mode hides the bar") << "metadata" << true << 37LL << 480LL << 0LL
                                                 << "Preparing visual search · 37 of 480 frames" << "Pause" << false
                                                 << 37.0 << 480.0;
}

void SearchViewsTests::visualStatusTable()
{
    QFETCH(QString, mode);
    QFETCH(bool, preparing);
    QFETCH(qint64, completed);
    QFETCH(qint64, total);
    QFETCH(qint64, indexed);
    VisualProgress progress;
    progress.completed = completed;
    progress.total = total;
    const VisualStatus::Values values = VisualStatus::describe(mode, preparing, progress, indexed);
    QCOMPARE(values.visualMode, mode == QStringLiteral("visual"));
    // QTEST compares with the column of that name in the current row.
    QTEST(values.text, "text");
    QTEST(values.buttonTitle, "button");
    QTEST(values.showsProgress, "showsProgress");
    QTEST(values.progressValue, "barValue");
    QTEST(values.progressTotal, "barTotal");
}

// The list drops empty names and duplicates and sorts by character value with case kept: "." sorts
// before "E", so "H.264" precedes "HEVC", and lower-case "h264" comes last as an entry of its own.
void SearchViewsTests::codecListTable_data()
{
    QTest::addColumn<QStringList>("codecs");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("mixed") << QStringList{"ProRes", "H.264", "", "HEVC", "H.264", "h264"}
                           << QStringList{"H.264", "HEVC", "ProRes", "h264"};
    QTest::newRow("no clips") << QStringList{} << QStringList{};
    QTest::newRow("metadata not read yet") << QStringList{"", ""} << QStringList{};
    // U+FF21 (one UTF-16 unit) sorts after U+1D400 (a surrogate pair) in UTF-16 order, before
    // it in code-point order.
    QTest::newRow("above U+FFFF") << QStringList{QString::fromUtf8("\xf0\x9d\x90\x80"), QString::fromUtf8("\xef\xbc\xa1")}
                                  << QStringList{QString::fromUtf8("\xef\xbc\xa1"), QString::fromUtf8("\xf0\x9d\x90\x80")};
}

void SearchViewsTests::codecListTable()
{
    QFETCH(QStringList, codecs);
    ClipList clips;
    for (const QString& codec : codecs) {
        Clip clip;
        clip.codec = codec.toStdString();
        clips.push_back(clip);
    }
    QStringList names;
    for (const std::string& name : codecList(clips))
        names.append(QString::fromStdString(name));
    QTEST(names, "expected");
}

// An end stamp is the last millisecond of the local day, whatever the day's length. On 31 March
// 2024 the day in Berlin has 23 hours, so the stamp lies 82,799,999 ms after midnight. On 27
// October it has 25 hours, giving 89,999,999 ms, against 86,399,999 ms on an ordinary day. Adding
// a fixed 24 hours would miss both changes.
void SearchViewsTests::stampTable_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("endOfDay");
    QTest::addColumn<QDateTime>("startOfDay");
    QTest::addColumn<qint64>("expectedAfterStartMs");

    const QTimeZone berlin("Europe/Berlin");
    constexpr qint64 hour = 3'600'000;
    QTest::newRow("clocks go forward, end") << QDate(2024, 3, 31) << true
                                            << QDateTime(QDate(2024, 3, 31), QTime(0, 0), berlin) << 23 * hour - 1;
    QTest::newRow("clocks go back, end") << QDate(2024, 10, 27) << true
                                         << QDateTime(QDate(2024, 10, 27), QTime(0, 0), berlin) << 25 * hour - 1;
    QTest::newRow("ordinary day, end") << QDate(2024, 6, 14) << true
                                       << QDateTime(QDate(2024, 6, 14), QTime(0, 0), berlin) << 24 * hour - 1;
    QTest::newRow("ordinary day, start") << QDate(2024, 6, 14) << false
                                         << QDateTime(QDate(2024, 6, 14), QTime(0, 0), berlin) << 0LL;
    QTest::newRow("clocks go forward, start") << QDate(2024, 3, 31) << false
                                              << QDateTime(QDate(2024, 3, 31), QTime(0, 0), berlin) << 0LL;
}

void SearchViewsTests::stampTable()
{
    // The stamps are reckoned in the process's local time zone, so the expected values hold only
    // when the test is started with this TZ. Checking it first gives a clear failure instead of
    // puzzling differences of some hours.
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    QFETCH(QDate, date);
    QFETCH(bool, endOfDay);
    QFETCH(QDateTime, startOfDay);
    QFETCH(qint64, expectedAfterStartMs);
    const double stamp = FilterDateRow::stamp(date, endOfDay);
    // Stamps are seconds held in a double, which cannot represent most milliseconds exactly.
    // Rounding brings back the whole millisecond, where plain truncation could lose one.
    QCOMPARE(qint64(std::llround(stamp * 1000)), startOfDay.toMSecsSinceEpoch() + expectedAfterStartMs);
    // The way back through local time makes sure that the stamp falls on the chosen day and at its
    // very edge, independently of the table's arithmetic.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(stamp * 1000)));
    QCOMPARE(local.date(), date);
    QCOMPARE(local.time(), endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0));
}

void SearchViewsTests::promptsFollowTheMode()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QQuickItem* field = required(*scene, QStringLiteral("searchField"));
    QVERIFY(field);
    QVERIFY(Scene::shown(field));
    const QString metadata = QStringLiteral("Search filenames, folders, camera metadata…");
    const QString visual = QStringLiteral("Describe a scene, subject, or shot…");
    QCOMPARE(field->property("placeholderText").toString(), metadata);
    QVERIFY(!Scene::shown(scene->item(QStringLiteral("visualStatusRow"))));

    scene->click(required(*scene, QStringLiteral("searchModeVisual")));
    QCOMPARE(model.searchMode(), QStringLiteral("visual"));
    QCOMPARE(field->property("placeholderText").toString(), visual);
    QVERIFY(Scene::shown(scene->item(QStringLiteral("visualStatusRow"))));

    // A mode string the window does not know must look like metadata mode in all its parts: the
    // prompt, the hidden status row and the selected segment.
    model.setSearchMode(QStringLiteral("something else"));
    QCOMPARE(field->property("placeholderText").toString(), metadata);
    QVERIFY(!Scene::shown(scene->item(QStringLiteral("visualStatusRow"))));
    QVERIFY(scene->item(QStringLiteral("searchModeMetadata"))->property("selected").toBool());

    // Back to visual first, so that the click on the metadata segment has a change to make.
    model.setSearchMode(QStringLiteral("visual"));
    scene->click(required(*scene, QStringLiteral("searchModeMetadata")));
    QCOMPARE(model.searchMode(), QStringLiteral("metadata"));
    QCOMPARE(required(*scene, QStringLiteral("searchModeControl"))->width(), 180.0);
    QVERIFY(scene->missingSymbols().isEmpty());
}

void SearchViewsTests::clearButtonEmptiesOnlyTheText()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    // The filter acts as a witness: the clear button empties only the text, unlike clearSearch,
    // which empties the filter panel as well.
    SearchFilters portrait;
    portrait.orientation = "portrait";
    model.setFilters(portrait);
    QQuickItem* field = required(*scene, QStringLiteral("searchField"));
    QQuickItem* clear = required(*scene, QStringLiteral("clearSearchButton"));
    QVERIFY(!Scene::shown(clear));

    field->forceActiveFocus();
    // One letter is typed first, because the button must appear, and the model must know the text,
    // from the first character on and without Return.
    typeText(*scene, QStringLiteral("H"));
    QCOMPARE(model.searchQuery(), QStringLiteral("H"));
    QVERIFY(Scene::shown(clear));
    typeText(*scene, QStringLiteral("arb"));
    QCOMPARE(model.searchQuery(), QStringLiteral("Harb"));

    scene->click(clear);
    QCOMPARE(model.searchQuery(), QString());
    QCOMPARE(field->property("text").toString(), QString());
    QVERIFY(!Scene::shown(clear));
    QCOMPARE(model.filters(), portrait);
    QCOMPARE(model.searchMode(), QStringLiteral("metadata"));

    // The model's own changes reach the field after typing.
    typeText(*scene, QStringLiteral("x"));
    model.setSearchQuery(QStringLiteral("from the model"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("from the model"));
    model.clearSearch();
    QCOMPARE(field->property("text").toString(), QString());
}

void SearchViewsTests::ctrlFFocusesTheFieldWhileTheBarShows()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    QQuickItem* field = required(*scene, QStringLiteral("searchField"));
    scene->click(required(*scene, QStringLiteral("filtersButton")));
    QTRY_VERIFY(popupOpened(*scene, QStringLiteral("filterPopup")));
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    QTRY_VERIFY(!popupOpened(*scene, QStringLiteral("filterPopup")));
    // Had closing the popup put the focus into the field, the shortcut check below would pass
    // without the shortcut doing anything.
    QVERIFY(!field->hasActiveFocus());

    QTest::keyClick(&scene->window(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasActiveFocus());

    // With a clip open the bar and its shortcut are gone.
    field->setFocus(false);
    // Moves the focus out of the search bar before the bar is taken away.
    scene->window().contentItem()->forceActiveFocus();
    model.openClip(*model.snapshot().clip(test::windowFootage().clipID("Harbour.mov")));
    QTRY_VERIFY(model.selectedClipID().has_value());
    // The field is not merely hidden: it is no longer found in the scene, so its pointer must not
    // be used from here on.
    QTRY_VERIFY(!scene->item(QStringLiteral("searchField")));
    // Whatever holds the focus now, or nothing at all, is fine. Only a change caused by the key
    // would show that the shortcut is still alive.
    QQuickItem* before = scene->window().activeFocusItem();
    QTest::keyClick(&scene->window(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(scene->window().activeFocusItem(), before);

    // Shown again, the bar starts with its popup closed.
    model.closeClip();
    QTRY_VERIFY(scene->item(QStringLiteral("searchField")));
    QVERIFY(!popupOpened(*scene, QStringLiteral("filterPopup")));
}

void SearchViewsTests::visualPreparationFromTheBar()
{
    test::WindowSetup setup;
    // The tiny model would finish the original stills too quickly to be paused, so their number is
    // multiplied. This has to happen before start, while the model has not yet read the catalogue.
    multiplyStills(setup.storage(), 60);
    QVERIFY(setup.start(test::modelOptions(setup.storage(), {}, test::windowFootage().modelFolder())));
    AppModel& model = setup.model();
    auto scene = setup.window();
    scene->click(required(*scene, QStringLiteral("searchModeVisual")));
    QQuickItem* text = required(*scene, QStringLiteral("visualStatusText"));
    QQuickItem* button = required(*scene, QStringLiteral("visualStatusButton"));
    QQuickItem* bar = required(*scene, QStringLiteral("visualProgressBar"));
    QCOMPARE(model.indexedVisualFrames(), 0);
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("Prepare your cached frames once to search what is in your footage."));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Prepare visual search"));
    QVERIFY(!Scene::shown(bar));

    // Each progress report is checked as it is drawn; the second one that moved the bar
    // pauses from the bar's button.
    QStringList seen;
    std::vector<double> values;
    bool paused = false;
    // The lambda refers to locals of this test. It runs during the waits below, when the model's
    // progress signals arrive, and looks at the bar at that very moment, since later the values
    // would be gone.
    connect(&model, &AppModel::visualProgressChanged, this, [&] {
        // A report with nothing completed has not moved the bar yet. After the pause, further
        // reports are ignored, because the button may no longer read "Pause".
        if (paused || model.visualProgress().completed == 0)
            return;
        seen.append(text->property("text").toString());
        QCOMPARE(button->property("text").toString(), QStringLiteral("Pause"));
        QVERIFY(Scene::shown(bar));
        QCOMPARE(bar->property("to").toDouble(), double(model.visualProgress().total));
        values.push_back(bar->property("value").toDouble());
        if (values.size() >= 2 && values.back() > values.front()) {
            // Set before the click, since the click can lead to another progress signal while this
            // handler is still running.
            paused = true;
            scene->click(button);
        }
    });
    scene->click(button);
    // The state changes within the click itself, so the wait below cannot end early on a
    // preparation that has not begun.
    QVERIFY(model.preparingVisual());
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 90'000);
    QVERIFY2(paused, "the preparation ended before it was paused");
    QVERIFY(seen.front().startsWith(QStringLiteral("Preparing visual search · ")));
    QVERIFY(seen.front().endsWith(QStringLiteral(" of %1 frames").arg(model.visualProgress().total)));
    // The last factor is the number of copies made above. The product, 2880, proves that the added
    // rows were really taken up.
    QVERIFY(model.visualProgress().total >= 4 * 12 * 60);
    // Fewer completed than the total means that the pause cut the work short, and the empty
    // message means that a pause is not reported as a failure.
    QVERIFY(model.visualProgress().completed < model.visualProgress().total);
    QCOMPARE(model.message(), std::nullopt);

    // Counted through a separate Catalogue on the same storage, so that the model's number is
    // compared with what was stored and not with itself. Stills encoded before the pause must
    // remain.
    const std::int64_t stored = Catalogue(setup.storage()).embeddingCount(std::string(CLIPEncoder::modelID));
    QVERIFY(stored > 0);
    // The model takes the new count after the preparation has ended, hence the polling.
    QTRY_COMPARE(model.indexedVisualFrames(), stored);
    QTRY_COMPARE(text->property("text").toString(),
                 QStringLiteral("%1 frames searchable · matches open at their sampled moment").arg(stored));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Update visual search"));
    QVERIFY(!Scene::shown(bar));
}

void SearchViewsTests::visualQueryBeforePreparation()
{
    test::WindowSetup setup;
    // The model folder is given, so the only thing lacking is the embeddings, and the error has to
    // say so.
    QVERIFY(setup.start(test::modelOptions(setup.storage(), {}, test::windowFootage().modelFolder())));
    AppModel& model = setup.model();
    auto scene = setup.window();
    scene->click(required(*scene, QStringLiteral("searchModeVisual")));
    QQuickItem* error = required(*scene, QStringLiteral("searchErrorText"));
    QVERIFY(!Scene::shown(error));
    QQuickItem* field = required(*scene, QStringLiteral("searchField"));
    field->forceActiveFocus();
    typeText(*scene, QStringLiteral("harbour"));
    const QString notPrepared = QStringLiteral("Prepare visual search first to search the contents of your footage.");
    QTRY_COMPARE(model.searchError(), std::optional(notPrepared));
    QVERIFY(Scene::shown(error));
    QCOMPARE(error->property("text").toString(), notPrepared);
    QCOMPARE(error->property("color").value<QColor>(), QColor(QStringLiteral("#82E8B1")));
    QCOMPARE(error->property("font").value<QFont>().pixelSize(), 11);

    // The comparison follows without a wait: the error must vanish with the keystroke itself and
    // not only when the next search has answered.
    typeText(*scene, QStringLiteral("s"));
    QCOMPARE(model.searchError(), std::nullopt);
    QVERIFY(!Scene::shown(error));
}

void SearchViewsTests::popupOpensAndClosesFromItsButton()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    auto scene = setup.window();
    QQuickItem* button = required(*scene, QStringLiteral("filtersButton"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Filters"));
    QCOMPARE(button->property("symbol").toString(), QStringLiteral("line.3.horizontal.decrease"));
    QVERIFY(button->property("compact").toBool());
    QVERIFY(!button->property("primary").toBool());
    openFilters(*scene);
    QObject* popup = scene->find(QStringLiteral("filterPopup"));
    QCOMPARE(popup->property("width").toDouble(), 390.0);
    QCOMPARE(popup->property("padding").toDouble(), 24.0);

    // The button lies outside the popup, so a press on it could first close the popup as an
    // outside press and then open it again as a click. The pair must end with the popup closed.
    scene->click(button);
    // `visible` stays true until the closing transition has finished, so waiting for it lets the
    // next opening start from rest.
    QTRY_VERIFY(!popup->property("visible").toBool());
    // Pressing outside closes it too; pressing the button again reopens it.
    openFilters(*scene);
    scene->click(required(*scene, QStringLiteral("searchField")));
    QTRY_VERIFY(!popup->property("visible").toBool());
    openFilters(*scene);
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void SearchViewsTests::pickersWriteAndFollowTheFilters()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    // All five clips must be listed before the reference list is taken, or the comparison after
    // the reset would be against a partial list.
    QTRY_COMPARE(model.visibleClips().size(), std::size_t(5));
    const std::vector<std::string> everything = visiblePaths(model);
    openFilters(*scene);
    QQuickItem* button = required(*scene, QStringLiteral("filtersButton"));

    // Items show a label, while the filters store another value: "Portrait" stores "portrait",
    // "MP4" stores "mp4", and "HD or larger" stores a minimum long edge of 1280.
    QVERIFY(choose(*scene, "Orientation", "Portrait"));
    QCOMPARE(model.filters().orientation, std::optional<std::string>("portrait"));
    QTRY_COMPARE(visiblePaths(model), std::vector<std::string>{"A/Portrait.mp4"});
    QCOMPARE(button->property("text").toString(), QStringLiteral("Filters · active"));
    QCOMPARE(shownItem(*scene, "Orientation"), QStringLiteral("Portrait"));

    QVERIFY(choose(*scene, "Status", "Ready"));
    QVERIFY(choose(*scene, "File type", "MP4"));
    QVERIFY(choose(*scene, "Resolution", "HD or larger"));
    QCOMPARE(model.filters().status, std::optional<std::string>("ready"));
    QCOMPARE(model.filters().fileType, std::optional<std::string>("mp4"));
    QCOMPARE(model.filters().minimumLongEdge, std::optional<std::int64_t>(1280));
    // Two items are expected: the one that unsets the filter, followed by the only codec, so
    // codecs[1] is the codec itself.
    QStringList codecs = required(*scene, QStringLiteral("filterPickerCodec"))->property("model").toStringList();
    QCOMPARE(codecs.size(), 2);
    QVERIFY(choose(*scene, "Codec", codecs[1]));
    QCOMPARE(model.filters().codec, std::optional(codecs[1].toStdString()));

    // "Any" unsets: never "" nor 0.
    QVERIFY(choose(*scene, "Codec", "Any"));
    QVERIFY(choose(*scene, "Resolution", "Any"));
    QVERIFY(choose(*scene, "File type", "Any"));
    QVERIFY(choose(*scene, "Status", "Any"));
    QVERIFY(choose(*scene, "Orientation", "Any"));
    QCOMPARE(model.filters(), SearchFilters{});
    QCOMPARE(button->property("text").toString(), QStringLiteral("Filters"));

    // Reset shows the empty set in every control and leaves the popup open.
    QVERIFY(choose(*scene, "Orientation", "Portrait"));
    QVERIFY(choose(*scene, "Source", "Footage"));
    QCOMPARE(model.filters().rootID, std::optional(test::windowFootage().rootID()));
    // Adds a text field and a check box to the pickers set above, so that the reset is tried on
    // every kind of control in the popup.
    typeInto(*scene, required(*scene, QStringLiteral("filterMinimumField")), QStringLiteral("0.5"), true);
    scene->click(required(*scene, QStringLiteral("favoritesOnlyBox")));
    QVERIFY(model.filters().favoritesOnly == true);
    // No clip has been marked as a favourite, so the list runs empty, and its return after the
    // reset proves that a new search took place.
    QTRY_COMPARE(model.visibleClips().size(), std::size_t(0));
    scene->click(required(*scene, QStringLiteral("filterResetButton")));
    QCOMPARE(model.filters(), SearchFilters{});
    QTRY_COMPARE(visiblePaths(model), everything);
    QVERIFY(popupOpened(*scene, QStringLiteral("filterPopup")));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Filters"));
    // The first item of every picker is the unset one, whatever its label, such as "Any" or "All
    // sources".
    for (const char* picker : {"Source", "Collection", "Codec", "File type", "Orientation", "Resolution", "Status"})
        QCOMPARE(required(*scene, QStringLiteral("filterPicker") + QString(picker).remove(' '))
                     ->property("currentIndex")
                     .toInt(),
                 0);
    QCOMPARE(shownItem(*scene, "Source"), QStringLiteral("All sources"));
    QCOMPARE(required(*scene, QStringLiteral("filterMinimumField"))->property("text").toString(), QString());
    QVERIFY(!required(*scene, QStringLiteral("favoritesOnlyBox"))->property("checked").toBool());

    // "Reset" with nothing set still runs the search.
    QTRY_VERIFY(!model.searching());
    QSignalSpy searching(&model, &AppModel::searchingChanged);
    scene->click(required(*scene, QStringLiteral("filterResetButton")));
    QVERIFY(model.searching());
    QTRY_VERIFY(!model.searching());

    // The sidebar's and the model's own changes reach the controls after use.
    SearchFilters set;
    set.orientation = "landscape";
    set.favoritesOnly = true;
    // A whole number must appear as "7", without decimals.
    set.maximumDuration = 7;
    model.setFilters(set);
    QCOMPARE(shownItem(*scene, "Orientation"), QStringLiteral("Landscape"));
    QVERIFY(required(*scene, QStringLiteral("favoritesOnlyBox"))->property("checked").toBool());
    QCOMPARE(required(*scene, QStringLiteral("filterMaximumField"))->property("text").toString(), QStringLiteral("7"));
    model.clearSearch();
    QCOMPARE(shownItem(*scene, "Orientation"), QStringLiteral("Any"));
    QVERIFY(!required(*scene, QStringLiteral("favoritesOnlyBox"))->property("checked").toBool());
    QCOMPARE(required(*scene, QStringLiteral("filterMaximumField"))->property("text").toString(), QString());
    QVERIFY(scene->missingSymbols().isEmpty());
}

void SearchViewsTests::durationBounds()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    openFilters(*scene);
    QQuickItem* minimum = required(*scene, QStringLiteral("filterMinimumField"));
    QQuickItem* maximum = required(*scene, QStringLiteral("filterMaximumField"));
    QQuickItem* message = required(*scene, QStringLiteral("durationMessage"));
    QCOMPARE(minimum->property("placeholderText").toString(), QStringLiteral("Min"));
    QCOMPARE(maximum->property("placeholderText").toString(), QStringLiteral("Max"));

    // One step: the texts typed into both fields, the bounds expected in the model afterwards,
    // with nullopt for an unset one, and whether the warning shows.
    struct Case {
        const char* minimum;
        const char* maximum;
        std::optional<double> storedMinimum;
        std::optional<double> storedMaximum;
        bool message;
    };
    // The steps run in order in one popup, and each starts from the bounds left by the one before:
    // "ten" leaves 0.25 standing from the preceding step. Bounds that contradict each other are
    // stored all the same, 10 with 5 or 0 with -1.5, and only bring up the warning. Equal bounds
    // do not.
    const Case cases[] = {
        {"10", "5", 10, 5, true},
        {"5", "5", 5, 5, false},
        {"5", "", 5, std::nullopt, false},
        {"", "5", std::nullopt, 5, false},
        {"0", "-1.5", 0, -1.5, true},
        {"0.25", "", 0.25, std::nullopt, false},
        // Text that is no number keeps the bound and shows it again.
        {"ten", "", 0.25, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const QByteArray label = QByteArray(c.minimum) + " / " + c.maximum;
        typeInto(*scene, minimum, QString::fromUtf8(c.minimum), true);
        typeInto(*scene, maximum, QString::fromUtf8(c.maximum), true);
        QVERIFY2(model.filters().minimumDuration == c.storedMinimum, label);
        QVERIFY2(model.filters().maximumDuration == c.storedMaximum, label);
        QVERIFY2(Scene::shown(message) == c.message, label);
    }
    // The field shows the stored bound again, not the "ten" that was typed.
    QCOMPARE(minimum->property("text").toString(), QStringLiteral("0.25"));
    QCOMPARE(message->property("text").toString(), QStringLiteral("Minimum duration must be below maximum."));

    // Focus leaving the field commits too.
    typeInto(*scene, minimum, QStringLiteral("3"), false);
    // Taking the focus stands in for the Return key that was left out above.
    maximum->forceActiveFocus();
    QCOMPARE(model.filters().minimumDuration, std::optional(3.0));
    typeInto(*scene, minimum, QString(), true);
    QCOMPARE(model.filters().minimumDuration, std::nullopt);
}

void SearchViewsTests::durationInTheLocalesFormat()
{
    // Set before the window is built, so that its controls take up this locale from the start.
    // cleanup puts the old one back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    openFilters(*scene);
    QQuickItem* minimum = required(*scene, QStringLiteral("filterMinimumField"));
    typeInto(*scene, minimum, QStringLiteral("2,5"), true);
    // The comma is the German decimal sign, so "2,5" must be read as 2.5 and be shown with the
    // comma again after the commit.
    QCOMPARE(model.filters().minimumDuration, std::optional(2.5));
    QCOMPARE(minimum->property("text").toString(), QStringLiteral("2,5"));
}

void SearchViewsTests::favoritesAndDateRows()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    openFilters(*scene);
    QQuickItem* filtersButton = required(*scene, QStringLiteral("filtersButton"));
    QQuickItem* favorites = required(*scene, QStringLiteral("favoritesOnlyBox"));
    scene->click(favorites);
    QCOMPARE(model.filters().favoritesOnly, std::optional(true));
    QCOMPARE(filtersButton->property("text").toString(), QStringLiteral("Filters · active"));
    scene->click(favorites);
    // Unticking removes the filter instead of storing false. A stored false would differ from the
    // empty set and would ask for clips that are no favourites.
    QCOMPARE(model.filters().favoritesOnly, std::nullopt);
    QCOMPARE(filtersButton->property("text").toString(), QStringLiteral("Filters"));

    // Off: the picker is disabled and shows today.
    QQuickItem* through = required(*scene, QStringLiteral("datePickerThrough"));
    QQuickItem* from = required(*scene, QStringLiteral("datePickerFrom"));
    // Taken once, so that all expected stamps below start from the same day.
    const QDate today = QDate::currentDate();
    QVERIFY(!through->isEnabled());
    QCOMPARE(through->property("text").toString(), QLocale().toString(today, QLocale::ShortFormat));
    QCOMPARE(required(*scene, QStringLiteral("dateRowBoxFrom"))->width(), 80.0);

    scene->click(required(*scene, QStringLiteral("dateRowBoxThrough")));
    // The end of the day is reckoned as one millisecond before the next day starts, which also
    // holds on days of 23 or 25 hours.
    QCOMPARE(model.filters().dateTo,
             std::optional(double(today.addDays(1).startOfDay().toMSecsSinceEpoch() - 1) / 1000.0));
    QVERIFY(through->isEnabled());
    QVERIFY(required(*scene, QStringLiteral("dateRowBoxThrough"))->property("checked").toBool());

    // A day picked in the open month view stores its stamp and closes the view.
    scene->click(required(*scene, QStringLiteral("dateRowBoxFrom")));
    QCOMPARE(model.filters().dateFrom, std::optional(double(today.startOfDay().toMSecsSinceEpoch()) / 1000.0));
    scene->click(from);
    QTRY_VERIFY(calendarOf(from)->property("opened").toBool());
    QCOMPARE(inside(calendarOf(from), QStringLiteral("monthTitle"))->property("text").toString().contains(
                 QString::number(today.year())),
             true);
    scene->click(inside(calendarOf(from), QStringLiteral("previousMonthButton")));
    // The 15th exists in every month. addMonths shortens a date that does not fit, so 31 March
    // 2024 becomes 29 February, but only its year and month are used: the picked day is then 15
    // February.
    const QDate picked(today.addMonths(-1).year(), today.addMonths(-1).month(), 15);
    QQuickItem* day = nullptr;
    // The days of the new month appear only after the view has changed over, so the lookup is
    // repeated until it finds one. The name carries the month and day without leading zeros, for
    // example "day-2024-2-15".
    QTRY_VERIFY((day = inside(calendarOf(from), QStringLiteral("day-%1-%2-15").arg(picked.year()).arg(picked.month()))));
    scene->click(day);
    QTRY_VERIFY(!calendarOf(from)->property("opened").toBool());
    QCOMPARE(model.filters().dateFrom, std::optional(double(picked.startOfDay().toMSecsSinceEpoch()) / 1000.0));
    QCOMPARE(from->property("text").toString(), QLocale().toString(picked, QLocale::ShortFormat));
    // The month view opens on top of the filter popup, and picking a day must close only the upper
    // one.
    QVERIFY(popupOpened(*scene, QStringLiteral("filterPopup")));

    // Escape closes the month view without a change.
    scene->click(from);
    QTRY_VERIFY(calendarOf(from)->property("opened").toBool());
    // Turning to another month must not count as picking a day, so after Escape the stored date is
    // still the earlier one.
    scene->click(inside(calendarOf(from), QStringLiteral("nextMonthButton")));
    QTest::keyClick(&scene->window(), Qt::Key_Escape);
    QTRY_VERIFY(!calendarOf(from)->property("opened").toBool());
    QCOMPARE(model.filters().dateFrom, std::optional(double(picked.startOfDay().toMSecsSinceEpoch()) / 1000.0));

    // Off unsets, and the picker shows today again.
    scene->click(required(*scene, QStringLiteral("dateRowBoxFrom")));
    QCOMPARE(model.filters().dateFrom, std::nullopt);
    QVERIFY(!from->isEnabled());
    // The day picked before is not kept in the disabled picker.
    QCOMPARE(from->property("text").toString(), QLocale().toString(today, QLocale::ShortFormat));
    model.setFilters({});
    QVERIFY(!required(*scene, QStringLiteral("dateRowBoxThrough"))->property("checked").toBool());
}

void SearchViewsTests::sourceAndCollectionItemsFollowTheModel()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    openFilters(*scene);
    QCOMPARE(required(*scene, QStringLiteral("filterPickerCollection"))->property("model").toStringList(),
             QStringList{QStringLiteral("All collections")});
    // The collections are given with C2 before C1, so the expected list shows that the picker
    // keeps the model's order and sorts neither by id nor by name.
    LibraryCollection boats;
    boats.id = "C2";
    boats.name = "Boats & Harbours";
    LibraryCollection archive;
    archive.id = "C1";
    archive.name = "archive";
    model.setCollections({boats, archive});
    // A single "&" in a popup item would be read as a mnemonic.
    QCOMPARE(required(*scene, QStringLiteral("filterPickerCollection"))->property("model").toStringList(),
             (QStringList{"All collections", "Boats && Harbours", "archive"}));
    QVERIFY(choose(*scene, "Collection", "Boats && Harbours"));
    QCOMPARE(model.filters().collectionID, std::optional<std::string>("C2"));
    // The doubled "&" is needed only in the list of items. The closed picker shows the name as it
    // is.
    QCOMPARE(shownItem(*scene, "Collection"), QStringLiteral("Boats & Harbours"));
    model.setCollections({archive});
    // Taking the chosen collection away does not lift the filter. The picker then has no item to
    // show for it, and choosing "All collections" is what unsets it.
    QCOMPARE(model.filters().collectionID, std::optional<std::string>("C2"));
    QCOMPARE(shownItem(*scene, "Collection"), QStringLiteral("<none>"));
    QVERIFY(choose(*scene, "Collection", "All collections"));
    QCOMPARE(model.filters().collectionID, std::nullopt);

    QVERIFY(choose(*scene, "Source", "Footage"));
    const std::string rootID = test::windowFootage().rootID();
    // The source goes; another one stays, so the bar stays.
    model.receive(test::edited(model,
                               [](LibrarySnapshot& snapshot) {
                                   // Renaming the only source's id is, for the filter, the same as
                                   // removing the source and adding another.
                                   snapshot.roots.front().id = "other";
                                   snapshot.roots.front().name = "Other";
                               }),
                  IndexProgress());
    QCOMPARE(model.filters().rootID, std::optional(rootID));
    QCOMPARE(required(*scene, QStringLiteral("filterPickerSource"))->property("model").toStringList(),
             (QStringList{QStringLiteral("All sources"), QStringLiteral("Other")}));
    QCOMPARE(shownItem(*scene, "Source"), QStringLiteral("<none>"));
    // The closed picker stays empty, so it does not claim "All sources" while the filter still
    // names a source that is gone. The button goes on saying that a filter is active.
    QCOMPARE(required(*scene, QStringLiteral("filterPickerSource"))->property("displayText").toString(), QString());
    QCOMPARE(required(*scene, QStringLiteral("filtersButton"))->property("text").toString(),
             QStringLiteral("Filters · active"));
}

} // namespace quorv

// Unlike the two model test programs, this one shows windows and needs an application object with
// a GUI.
QTEST_MAIN(quorv::SearchViewsTests)
#include "SearchViewsTests.moc"
