// The rules behind the clip grid, its covers, the clip page, the metadata card and the
// folder drop (offscreen): the grid's geometry and rows over a real model's results, the
// covers' texts, the page's values, locale-aware number fields, the card's sections and
// their open state, and the dropped folder's check on a thread of its own.
#include "ModelFixture.h"

#include "App/Model/ClipCoverValues.h"
#include "App/Model/ClipDetailRules.h"
#include "App/Model/FolderDrop.h"
#include "App/Model/LocaleDecimal.h"
#include "App/Model/MetadataCardState.h"
#include "App/Model/MetadataGroups.h"
#include "App/Model/ShelfGeometry.h"
#include "App/Model/ShelfRows.h"
#include "App/Model/ShelfTexts.h"
#include "App/Model/Values/MediaMetadata.h"
#include "Support/SyntheticCatalogue.h"
#include "TestSupport/TempDir.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include <fstream>
#include <future>

namespace quorv {

// Each test starts with an empty library and a started model. Most grid tests hand made-up hits
// straight to the model with setSearchHits(), which makes the row changes exact; paging alone runs
// real searches, over a library of its own.
class GridViewsTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void geometry_data();
    void geometry();
    void rowsHoldColumnsOfClips();
    void extendedResultsInsertRowsWithoutReset();
    void changedClipsUpdateTheirRowsOnly();
    void anotherOrderResets();
    void showMorePagesInRows();
    void emptyStateAndFooterTexts();
    void coverTexts_data();
    void coverTexts();
    void coverPictureAndPayload();
    void pageValues();
    void rangeValidity_data();
    void rangeValidity();
    void localeDecimalParsesAndFollowsTheLocale();
    void metadataGroups_data();
    void metadataGroups();
    void openSectionsFollowTheRules();
    void generalRowsAndNotice();
    void captureDateInLocalTime();
    void folderDropConnectsTheFirstFolderOnly();
    void folderDropRefusesWhatIsNoFolder();
    void folderDropDuringARunLeavesTheRunsNotice();
    void heldFolderCheckTimesOutWithoutBlocking();

private:
    // Declared before the fixture, so the folder outlives the model that keeps its library there.
    std::unique_ptr<test::TempDir> storage_;
    std::unique_ptr<test::ModelFixture> fixture_;
    AppModel& model() { return fixture_->model(); }
};

namespace {

// The number is padded to four digits in the id but not in the path: 6 gives CLIP-0006 and
// trip/clip6.mov. These clips exist as values only and are not in the catalogue.
Clip clipNumber(int n, std::string status = "ready")
{
    Clip clip;
    clip.id = QStringLiteral("CLIP-%1").arg(n, 4, 10, QLatin1Char('0')).toStdString();
    clip.rootID = "ROOT";
    clip.relativePath = "trip/clip" + std::to_string(n) + ".mov";
    clip.directory = "trip";
    clip.width = 1920;
    clip.height = 1080;
    clip.codec = "H.264";
    clip.duration = 12;
    clip.status = std::move(status);
    return clip;
}

// Makes hits for the numbers first to first + count - 1, so hitsOf(1, 9) holds clips 1 to 9. The
// two empty optionals leave the hits without a matched still.
std::vector<SearchHit> hitsOf(int first, int count)
{
    std::vector<SearchHit> hits;
    for (int n = first; n < first + count; ++n)
        hits.push_back({clipNumber(n), std::nullopt, std::nullopt});
    return hits;
}

QVariantList coversOf(const ShelfRows& rows, int row)
{
    return rows.data(rows.index(row), ShelfRows::CoversRole).toList();
}

// A cover reaches QML as a map; its clip entry holds the wrapped value, from which the id is read
// back.
QString coverID(const QVariant& cover)
{
    return cover.toMap().value(QStringLiteral("clip")).value<qml::Clip>().id();
}

MetadataField field(std::string section, std::string label, std::string value = "x")
{
    return {std::move(section), std::move(label), std::move(value)};
}

// Wraps the fields in a QVariant, the form the card takes from QML, where an invalid QVariant
// stands for a clip without metadata.
QVariant metadataOf(std::vector<MetadataField> fields)
{
    MediaMetadata metadata;
    metadata.fields = std::move(fields);
    return QVariant::fromValue(qml::MediaMetadata(metadata));
}

// A missing row gives a marker text instead of an empty string, so that a failing comparison tells
// it from a row whose value is empty.
QString generalValue(const MetadataCardState& card, const QString& label)
{
    for (const QVariant& row : card.generalRows())
        if (row.toMap().value(QStringLiteral("label")).toString() == label)
            return row.toMap().value(QStringLiteral("value")).toString();
    return QStringLiteral("<no row>");
}

} // namespace

void GridViewsTests::init()
{
    storage_ = std::make_unique<test::TempDir>();
    fixture_ = std::make_unique<test::ModelFixture>(test::modelOptions(storage_->path()));
    QVERIFY(fixture_->waitForStartup());
    // The model searches on its own at startup. Its result has to be in before a test sets hits,
    // or it could replace them midway.
    QVERIFY(QTest::qWaitFor([&] { return !model().searching(); }, 10'000));
}

void GridViewsTests::cleanup()
{
    fixture_.reset();
    storage_.reset();
}

// ---- Grid ------------------------------------------------------------------------------

void GridViewsTests::geometry_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("cardSize");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cardWidth");
    // The expected sizes fit 64 pixels of margin and 24 between cards: with three columns (1000 -
    // 64 - 48) / 3 = 296. A fourth card would need 4 × 230 + 72 + 64 = 1056.
    QTest::newRow("wide") << 1000.0 << 230.0 << 3 << 296.0;
    // The smallest width for three cards of 230: 3 × 230 + 2 × 24 + 64 = 802. One pixel less would
    // give two columns.
    QTest::newRow("exactly three") << 802.0 << 230.0 << 3 << 230.0;
    // Just one card of 230 would fit here, but the grid keeps two columns and shrinks the cards
    // below the asked size: (400 - 64 - 24) / 2 = 156.
    QTest::newRow("narrow keeps two") << 400.0 << 230.0 << 2 << 156.0;
    QTest::newRow("large covers") << 1000.0 << 310.0 << 2 << 456.0;
    // Two columns use up 64 + 24 = 88 before any card gets a pixel. Below that the width would
    // turn negative and is held at 0.
    QTest::newRow("at 88 nothing is left") << 88.0 << 230.0 << 2 << 0.0;
    QTest::newRow("below 88 clamped") << 40.0 << 230.0 << 2 << 0.0;
}

void GridViewsTests::geometry()
{
    QFETCH(double, width);
    QFETCH(double, cardSize);
    QFETCH(int, columns);
    QFETCH(double, cardWidth);
    const ShelfGeometry geometry = ShelfGeometry::forWidth(width, cardSize);
    QCOMPARE(geometry.columns, columns);
    QCOMPARE(geometry.cardWidth, cardWidth);
}

void GridViewsTests::rowsHoldColumnsOfClips()
{
    ShelfRows rows;
    rows.setModel(&model());
    // At 802 the grid has exactly three columns, which the row numbers in this and the following
    // tests rely on.
    rows.setWidth(802);
    model().setSearchHits(hitsOf(0, 7));
    QCOMPARE(rows.columns(), 3);
    QCOMPARE(rows.cardWidth(), 230.0);
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.clipCount(), 7);
    QCOMPARE(coversOf(rows, 0).size(), 3);
    QCOMPARE(coversOf(rows, 1).size(), 3);
    QCOMPARE(coversOf(rows, 2).size(), 1);
    QCOMPARE(coverID(coversOf(rows, 2).first()), QStringLiteral("CLIP-0006"));

    // Wider: four columns, two rows; the order stays.
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    // Four columns need 1056, so 1100 holds them. Each row now groups other clips (row 1 starts at
    // clip 4 instead of 3), which is why this is a reset and not a change of single rows.
    rows.setWidth(1100);
    QCOMPARE(rows.columns(), 4);
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(coverID(coversOf(rows, 1).first()), QStringLiteral("CLIP-0004"));
    QCOMPARE(reset.count(), 1);
}

void GridViewsTests::extendedResultsInsertRowsWithoutReset()
{
    ShelfRows rows;
    rows.setModel(&model());
    rows.setWidth(802);
    model().setSearchHits(hitsOf(0, 100));
    // 33 full rows and one more holding just clip 99.
    QCOMPARE(rows.rowCount(), 34);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    // 100 → 200: the short last row fills and 33 rows follow it.
    model().setSearchHits(hitsOf(0, 200));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(inserted.count(), 1);
    // 200 clips need 67 rows, numbered 0 to 66. The first 34 exist already, so 34 to 66 are
    // inserted in one step, and a view can keep its scroll position.
    QCOMPARE(inserted.first().at(1).toInt(), 34);
    QCOMPARE(inserted.first().at(2).toInt(), 66);
    QCOMPARE(changed.count(), 1);
    // Row 33 gains clips 100 and 101 beside clip 99. It is the only old row whose content differs,
    // so the change starts and ends there.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 33);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 33);
    QCOMPARE(coversOf(rows, 33).size(), 3);
    QCOMPARE(rows.clipCount(), 200);

    // The same result again changes nothing at all.
    inserted.clear();
    changed.clear();
    model().setSearchHits(hitsOf(0, 200));
    // Searches can return what is shown already; signalling nothing then spares the view from
    // building its covers again.
    QCOMPARE(inserted.count() + changed.count() + reset.count(), 0);

    // A shorter result removes the rows past its end.
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    model().setSearchHits(hitsOf(0, 10));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 1);
    // Ten clips fill rows 0 to 3, so removal starts at row 4.
    QCOMPARE(removed.first().at(1).toInt(), 4);
    QCOMPARE(rows.rowCount(), 4);
}

void GridViewsTests::changedClipsUpdateTheirRowsOnly()
{
    ShelfRows rows;
    rows.setModel(&model());
    rows.setWidth(802);
    model().setSearchHits(hitsOf(0, 30));
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    std::vector<SearchHit> hits = hitsOf(0, 30);
    // With three columns, clip 4 sits in row 1 and clip 13 in row 4. The one signal spans the
    // first to the last changed row, so rows 2 and 3 are included although their clips are the
    // same.
    hits[4].clip.favorite = true;
    hits[13].clip.status = "failed";
    model().setSearchHits(hits);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 4);
    // Row 4 holds clips 12 to 14, so position 1 is the failed one.
    QCOMPARE(coversOf(rows, 4).at(1).toMap().value(QStringLiteral("detail")).toString(),
             QStringLiteral("PREVIEW UNAVAILABLE"));
}

void GridViewsTests::anotherOrderResets()
{
    ShelfRows rows;
    rows.setModel(&model());
    rows.setWidth(802);
    model().setSearchHits(hitsOf(0, 9));
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    // The same count, but shifted by one: clip 0 is gone and each place holds another clip. The
    // new list neither extends nor shortens the old one, so the rows cannot be kept.
    model().setSearchHits(hitsOf(1, 9));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(coverID(coversOf(rows, 0).first()), QStringLiteral("CLIP-0001"));
}

void GridViewsTests::showMorePagesInRows()
{
    bench::SyntheticCatalogue library(bench::SyntheticCatalogue::Options{.clips = 250});
    // The writer lets go of the library before the model opens the same storage.
    library.close();
    AppModelOptions options = test::modelOptions(library.storage());
    // Searches start without the typing delay, which would only lengthen the waits here.
    options.searchDebounce = std::chrono::milliseconds(0);
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // Waiting for the total as well as for the end of the search makes sure that the result is the
    // one over all 250 clips.
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching() && model.searchTotal() == 250, 20'000);

    ShelfRows rows;
    rows.setModel(&model);
    rows.setWidth(802);
    // Results come in pages of 100, so the count goes 100, 200, 250 and the last page is a short
    // one.
    QCOMPARE(rows.clipCount(), 100);
    QCOMPARE(ShelfTexts::showMore(rows.clipCount(), model.searchTotal()), QStringLiteral("Show more (100 of 250)"));
    const QString firstID = coverID(coversOf(rows, 0).first());
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);

    model.loadMore();
    QTRY_COMPARE_WITH_TIMEOUT(rows.clipCount(), 200, 20'000);
    QCOMPARE(ShelfTexts::showMore(rows.clipCount(), model.searchTotal()), QStringLiteral("Show more (200 of 250)"));
    model.loadMore();
    QTRY_COMPARE_WITH_TIMEOUT(rows.clipCount(), 250, 20'000);
    // An empty text means that there is nothing more to load, and so no button to show.
    QVERIFY(ShelfTexts::showMore(rows.clipCount(), model.searchTotal()).isEmpty());
    QCOMPARE(ShelfTexts::clipCount(rows.clipCount()), QStringLiteral("250 CLIPS"));
    // 250 clips in threes make 83 full rows and one with a single clip. The rows grew from 34 to
    // 67 to 84, hence two insertions and no reset.
    QCOMPARE(rows.rowCount(), 84);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(coverID(coversOf(rows, 0).first()), firstID);
}

void GridViewsTests::emptyStateAndFooterTexts()
{
    struct Case {
        bool search;
        bool running;
        const char* title;
        const char* message;
    };
    // An active search decides the text whether or not a run is going on; the run matters only
    // when nothing is searched for.
    const Case cases[] = {
        {true, true, "No matching clips", "Try another phrase or adjust the filters."},
        {true, false, "No matching clips", "Try another phrase or adjust the filters."},
        {false, true, "Your collection is taking shape", "You can start browsing as soon as previews appear."},
        {false, false, "No clips here yet", "Add a folder with MOV, MP4, or M4V footage, or rescan this collection."},
    };
    for (const Case& c : cases) {
        QCOMPARE(ShelfTexts::emptyTitle(c.search, c.running), QString::fromUtf8(c.title));
        QCOMPARE(ShelfTexts::emptyMessage(c.search, c.running), QString::fromUtf8(c.message));
    }
    QCOMPARE(ShelfTexts::showMore(100, 342), QStringLiteral("Show more (100 of 342)"));
    QVERIFY(ShelfTexts::showMore(342, 342).isEmpty());
    QCOMPARE(ShelfTexts::clipCount(100), QStringLiteral("100 CLIPS"));
}

// ---- Covers ----------------------------------------------------------------------------

void GridViewsTests::coverTexts_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("detail");
    const QString dimensions = QStringLiteral("1920 × 1080  ·  H.264");
    // A ready clip shows its size and codec, and so does any status without a text of its own,
    // such as removed below.
    QTest::newRow("ready") << "ready" << false << dimensions;
    QTest::newRow("pending") << "pending" << false << "PREPARING PREVIEWS";
    QTest::newRow("running") << "running" << false << "PREPARING PREVIEWS";
    QTest::newRow("failed") << "failed" << false << "PREVIEW UNAVAILABLE";
    QTest::newRow("missing") << "missing" << false << "DRIVE OFFLINE";
    QTest::newRow("removed") << "removed" << false << dimensions;
    // The status is compared with its case, so this one counts as an unknown word and falls back
    // to the dimensions.
    QTest::newRow("other word") << "Ready" << false << dimensions;
    QTest::newRow("ready hit") << "ready" << true << "MATCH AT 1:02.50";
    // A matched still wins over the status: even a failed clip names the moment of the match.
    QTest::newRow("failed hit") << "failed" << true << "MATCH AT 1:02.50";
}

void GridViewsTests::coverTexts()
{
    QFETCH(QString, status);
    QFETCH(bool, matched);
    QFETCH(QString, detail);
    const Clip clip = clipNumber(3, status.toStdString());
    PreviewFrame still;
    // 62.5 seconds are 1 minute and 2.50 seconds, shown as 1:02.50.
    still.actual = 62.5;
    const PreviewFrame* frame = matched ? &still : nullptr;
    QCOMPARE(coverDetailText(clip, frame), detail);
    // The label takes the file name without folder and extension: trip/clip3.mov becomes clip3.
    QCOMPARE(coverAccessibleLabel(clip, frame), QStringLiteral("Open clip3, ") + detail);
}

void GridViewsTests::coverPictureAndPayload()
{
    Clip clip = clipNumber(1);
    // Without a cover path and a matched still there is no picture to point to, so the URL is
    // empty and not the bare library folder.
    QVERIFY(coverPictureURL(clip, nullptr, QStringLiteral("/lib")).isEmpty());
    clip.coverPath = "stills/a/6.jpg";
    QCOMPARE(coverPictureURL(clip, nullptr, QStringLiteral("/lib")), QUrl::fromLocalFile(QStringLiteral("/lib/stills/a/6.jpg")));
    PreviewFrame still;
    still.path = "stills/a/2.jpg";
    // The matched still takes the place of the clip's usual cover, so the picture shows the moment
    // that was found.
    QCOMPARE(coverPictureURL(clip, &still, QStringLiteral("/lib")), QUrl::fromLocalFile(QStringLiteral("/lib/stills/a/2.jpg")));
    QCOMPARE(clipDragPayload(clip), QStringLiteral("quorv-clip:CLIP-0001"));

    // A clip the catalogue does not hold is not playable.
    ShelfRows rows;
    rows.setModel(&model());
    rows.setWidth(802);
    model().setSearchHits(hitsOf(0, 1));
    // The hit names a clip that was made up for this test, so the model has no source under which
    // its file could be found.
    QCOMPARE(coversOf(rows, 0).first().toMap().value(QStringLiteral("playable")).toBool(), false);
}

// ---- Clip page -------------------------------------------------------------------------

void GridViewsTests::pageValues()
{
    Clip clip = clipNumber(2);
    clip.duration = 83.9;
    // 83.9 seconds are shown as 1:23 and not 1:24, as the fraction is cut off rather than rounded.
    QCOMPARE(ClipDetailRules::summary(qml::Clip(clip)), QStringLiteral("1920 × 1080  ·  H.264  ·  1:23"));
    // A height of 0 would mean a division by zero; such a clip gets 16:9 instead.
    QCOMPARE(ClipDetailRules::stillAspect(1920, 0), 16.0 / 9.0);
    // 1080 / 1920 is 0.5625, which is raised to 0.75 so that an upright clip does not make the
    // still too tall. 4:3 on the next line lies above that and passes unchanged.
    QCOMPARE(ClipDetailRules::stillAspect(1080, 1920), 0.75);
    QCOMPARE(ClipDetailRules::stillAspect(1440, 1080), 1440.0 / 1080.0);

    struct Case {
        const char* status;
        std::optional<std::string> error;
        const char* symbol;
        const char* text;
        bool retry;
    };
    // Missing has a fixed text; otherwise a stored error is shown, even for a ready clip, and the
    // preparing text fills in when there is none. Retry depends on the status alone, so a failed
    // clip offers it with or without an error.
    const Case cases[] = {
        {"missing", std::nullopt, "externaldrive.badge.exclamationmark", "Reconnect the drive to play this clip.", false},
        {"failed", "Decoder gave up.", "film", "Decoder gave up.", true},
        {"failed", std::nullopt, "film", "Previews are being prepared.", true},
        {"pending", std::nullopt, "film", "Previews are being prepared.", false},
        {"ready", "Stale note.", "film", "Stale note.", false},
    };
    for (const Case& c : cases) {
        clip.status = c.status;
        clip.error = c.error;
        const qml::Clip value(clip);
        QCOMPARE(ClipDetailRules::placeholderSymbol(value), QString::fromUtf8(c.symbol));
        QCOMPARE(ClipDetailRules::placeholderText(value), QString::fromUtf8(c.text));
        QCOMPARE(ClipDetailRules::offersRetry(value), c.retry);
    }
}

void GridViewsTests::rangeValidity_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("valid");
    QTest::newRow("inside") << 1.0 << 5.0 << true;
    // The duration is 10 in all rows. The end may equal it but not pass it, and the start has to
    // be at least 0 and truly before the end.
    QTest::newRow("end at the duration") << 1.0 << 10.0 << true;
    QTest::newRow("end equals start") << 4.0 << 4.0 << false;
    QTest::newRow("end before start") << 5.0 << 4.0 << false;
    QTest::newRow("end past the duration") << 1.0 << 10.01 << false;
    QTest::newRow("negative start") << -0.5 << 5.0 << false;
}

void GridViewsTests::rangeValidity()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, valid);
    QCOMPARE(ClipDetailRules::rangeValid(start, end, 10.0), valid);
}

void GridViewsTests::localeDecimalParsesAndFollowsTheLocale()
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LocaleDecimal field;
    QSignalSpy edited(&field, &LocaleDecimal::edited);
    field.setValue(1.25);
    QCOMPARE(field.text(), QStringLiteral("1,25"));
    QVERIFY(field.commit(QStringLiteral("2,5")));
    QCOMPARE(field.value(), 2.5);
    // The spy was there before setValue() above, so one signal means that only the committed text
    // counts as an edit. A value set from outside must not come back as one.
    QCOMPARE(edited.count(), 1);
    QVERIFY(!field.commit(QStringLiteral("abc")));
    // QLocale reads inf as a number, so the field has to refuse it separately; an endless time
    // would be useless as a range.
    QVERIFY(!field.commit(QStringLiteral("inf")));
    QVERIFY(!field.commit(QString()));
    QCOMPARE(field.value(), 2.5);
    QCOMPARE(edited.count(), 1);
    field.setValue(3.14159);
    // At most three decimals are shown, rounded, so 3.14159 ends in 142.
    QCOMPARE(field.text(), QStringLiteral("3,142"));
    field.setValue(2000);
    // Without a group separator, which in German would be a point: 2.000 is easily read as two.
    QCOMPARE(field.text(), QStringLiteral("2000"));

    // The shown text follows a change of the locale.
    QSignalSpy text(&field, &LocaleDecimal::textChanged);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // QLocale::setDefault() sends no event of its own, so the test delivers the one that the
    // platform would send when the user changes the locale.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(text.count(), 1);
    field.setValue(2.5);
    QCOMPARE(field.text(), QStringLiteral("2.5"));
    QLocale::setDefault(previous);
}

// ---- Metadata card ---------------------------------------------------------------------

void GridViewsTests::metadataGroups_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shownSection");
    QTest::addColumn<QString>("shownLabel");
    QTest::newRow("plain") << "File" << "Container" << "File" << "Container";
    // The four-letter track code becomes a readable word, while the number before it and anything
    // after it stay.
    QTest::newRow("video") << "Track 1 · vide" << "Nominal frame rate" << "Track 1 · Video" << "Nominal frame rate";
    QTest::newRow("format without key") << "Track 2 · soun" << "Format 1" << "Track 2 · Audio" << "Format 1";
    // The part before the separator moves from the label to the section, so each format gets a
    // group of its own. The row above has no second part and stays in its track's section.
    QTest::newRow("format key") << "Track 1 · vide" << "Format 1 · Depth" << "Track 1 · Video · Format 1" << "Depth";
    QTest::newRow("tags") << "Track 1 · vide · Tags" << "Tag 1" << "Track 1 · Video · Tags" << "Tag 1";
    QTest::newRow("metadata track") << "Track 3 · meta" << "Handler" << "Track 3 · Metadata" << "Handler";
    QTest::newRow("case kept") << "Track 1 · Vide" << "A" << "Track 1 · Vide" << "A";
    // The label is split at its first separator only; a further one belongs to the name.
    QTest::newRow("second separator stays") << "T · vide" << "Format 2 · a · b" << "T · Video · Format 2" << "a · b";
}

void GridViewsTests::metadataGroups()
{
    QFETCH(QString, section);
    QFETCH(QString, label);
    QFETCH(QString, shownSection);
    QFETCH(QString, shownLabel);
    const std::vector<MetadataGroup> groups = groupMetadata({field(section.toStdString(), label.toStdString(), "v")});
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(groups[0].name), shownSection);
    QCOMPARE(QString::fromStdString(groups[0].fields[0].label), shownLabel);
    QCOMPARE(groups[0].fields[0].value, std::string("v"));
}

void GridViewsTests::openSectionsFollowTheRules()
{
    // Non-adjacent fields of one section merge at the first one's place.
    const std::vector<MetadataField> stored = {
        field("File", "Container"),        field("Track 1 · vide", "Codec"),
        field("Track 1 · vide · Tags", "Tag 1"), field("File", "Brand"),
        field("Track 1 · vide", "Format 1 · Depth"), field("Embedded · Exif", "Make"),
    };
    const std::vector<MetadataGroup> groups = groupMetadata(stored);
    // Six fields make five groups: Brand joins Container under File although two tracks' fields
    // stand between them. The groups keep the order in which their sections first occur.
    QCOMPARE(groups.size(), std::size_t(5));
    QCOMPARE(groups[0].name, std::string("File"));
    QCOMPARE(groups[0].fields.size(), std::size_t(2));
    QCOMPARE(groups[0].fields[1].label, std::string("Brand"));
    QCOMPARE(groups[1].name, std::string("Track 1 · Video"));
    QCOMPARE(groups[2].name, std::string("Track 1 · Video · Tags"));
    QCOMPARE(groups[3].name, std::string("Track 1 · Video · Format 1"));
    QCOMPARE(groups[4].name, std::string("Embedded · Exif"));
    // The summaries are the file and the track itself. Tags, formats and embedded sections are
    // details and start closed.
    const std::set<std::string> summaries{"File", "Track 1 · Video"};
    QCOMPARE(summarySections(groups), summaries);

    MetadataCardState card;
    card.setMetadata(metadataOf(stored));
    card.appear();
    QCOMPARE(card.fieldCount(), 6);
    const QStringList opened = card.expanded();
    // Compared as sets, since the order in which sections were opened does not matter.
    QCOMPARE(QSet<QString>(opened.begin(), opened.end()),
             (QSet<QString>{QStringLiteral("File"), QStringLiteral("Track 1 · Video")}));

    // Some open: more fields open nothing new.
    card.setOpen(QStringLiteral("File"), false);
    std::vector<MetadataField> more = stored;
    more.push_back(field("Track 2 · soun", "Channels"));
    card.setMetadata(metadataOf(more));
    // The count rose from 6 to 7, but one section is still open, so the card keeps the user's
    // state: File stays closed and the new audio track is not opened.
    QCOMPARE(card.expanded(), QStringList{QStringLiteral("Track 1 · Video")});

    // All closed: a changed count opens the summaries again, now with the new track.
    card.setOpen(QStringLiteral("Track 1 · Video"), false);
    card.setMetadata(metadataOf(more));
    // The same seven fields again: without a new count, the sections that the user closed stay
    // closed.
    QVERIFY(card.expanded().isEmpty());
    more.push_back(field("File", "Duration"));
    card.setMetadata(metadataOf(more));
    // The eighth field meets both conditions, a new count and nothing open, so File, the video
    // track and the audio track open.
    QCOMPARE(card.expanded().size(), 3);
    QVERIFY(card.expanded().contains(QStringLiteral("Track 2 · Audio")));

    // The user's choice stands until a new card appears.
    card.setOpen(QStringLiteral("Embedded · Exif"), true);
    // The open state belongs to the card object, so a second card starts from the summaries and
    // knows nothing of the section opened in the first.
    MetadataCardState reopened;
    reopened.setMetadata(metadataOf(more));
    reopened.appear();
    QVERIFY(!reopened.expanded().contains(QStringLiteral("Embedded · Exif")));
    QCOMPARE(reopened.expanded().size(), 3);
}

void GridViewsTests::generalRowsAndNotice()
{
    MetadataCardState card;
    Clip clip = clipNumber(5);
    // A name with two points and an empty folder: the row has to show the name whole, with its
    // extension, and the folder row needs a text for the root.
    clip.relativePath = "beach.final.mov";
    clip.directory.clear();
    clip.size = 0;
    clip.status = "missing";
    clip.revision = 7;
    card.setClip(qml::Clip(clip));
    card.setMetadata(QVariant());
    QCOMPARE(generalValue(card, QStringLiteral("Filename")), QStringLiteral("beach.final.mov"));
    QCOMPARE(generalValue(card, QStringLiteral("Folder")), QStringLiteral("Library root"));
    // The readable size depends on the machine's locale, so the expected text is built through
    // QLocale too; the exact byte count after it is fixed.
    QCOMPARE(generalValue(card, QStringLiteral("File size")),
             QLocale().formattedDataSize(0, 1, QLocale::DataSizeSIFormat) + QStringLiteral(" · 0 bytes"));
    QCOMPARE(generalValue(card, QStringLiteral("Capture date")), QStringLiteral("Not recorded"));
    QCOMPARE(generalValue(card, QStringLiteral("Preview status")), QStringLiteral("Missing"));
    QCOMPARE(generalValue(card, QStringLiteral("Catalogue ID")), QStringLiteral("CLIP-0005"));
    QCOMPARE(generalValue(card, QStringLiteral("Source revision")), QStringLiteral("7"));
    QCOMPARE(card.fieldCount(), 0);
    // With no metadata the notice says why, and the reason follows the status: a missing clip
    // needs its drive, a pending one its preparation.
    QVERIFY(card.notice().startsWith(QStringLiteral("Reconnect this drive")));

    clip.status = "pending";
    clip.directory = "Day 2/B";
    clip.size = 1'500'000;
    card.setClip(qml::Clip(clip));
    QCOMPARE(generalValue(card, QStringLiteral("Folder")), QStringLiteral("Day 2/B"));
    QVERIFY(generalValue(card, QStringLiteral("File size")).endsWith(QStringLiteral(" · 1500000 bytes")));
    QVERIFY(card.notice().startsWith(QStringLiteral("Additional metadata is read during preparation.")));
    card.setMetadata(metadataOf({field("File", "Container")}));
    // Having any field is enough to end the notice, although the clip is still pending.
    QVERIFY(card.notice().isEmpty());
}

void GridViewsTests::captureDateInLocalTime()
{
    // The time zone is process-wide too. tzset() has to follow each change, as the C library
    // otherwise may keep the zone it read before.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 2024-07-01 10:15:30 UTC is 12:15:30 in Berlin (summer time).
    const double captured = 1'719'828'930;
    // The locale is passed in, so the result rests on the zone set above and not on the default
    // locale of the machine.
    QCOMPARE(MetadataCardState::captureText(captured, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("Monday, July 1, 2024 12:15:30 PM"));
    QCOMPARE(MetadataCardState::captureText(captured, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("Montag, 1. Juli 2024 12:15:30"));
    qputenv("TZ", zone);
    tzset();
}

// ---- Folder drop -----------------------------------------------------------------------

void GridViewsTests::folderDropConnectsTheFirstFolderOnly()
{
    test::TempDir folders;
    for (const char* name : {"one", "two", "three"})
        std::filesystem::create_directory(folders / name);
    FolderDrop drop;
    drop.setModel(&model());
    QSignalSpy checked(&drop, &FolderDrop::checked);
    const QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString((folders / "one").string())),
                           QUrl::fromLocalFile(QString::fromStdString((folders / "two").string())),
                           QUrl::fromLocalFile(QString::fromStdString((folders / "three").string()))};
    // True means that a check was started, not that the folder was taken; the outcome comes later
    // through checked.
    QVERIFY(drop.drop(urls));
    QVERIFY(checked.wait(10'000));
    QCOMPARE(checked.first().at(1).toBool(), true);
    // Connecting goes on after the check has answered, so the source list needs a wait of its own.
    QVERIFY(QTest::qWaitFor([&] { return model().snapshot().snapshot().roots.size() == 1; }, 20'000));
    QCOMPARE(model().snapshot().snapshot().roots.front().path, (folders / "one").string());
    QVERIFY(!model().message());
}

void GridViewsTests::folderDropRefusesWhatIsNoFolder()
{
    test::TempDir files;
    std::ofstream(files / "movie.mov") << "not a folder";
    FolderDrop drop;
    drop.setModel(&model());
    QSignalSpy checked(&drop, &FolderDrop::checked);
    const QString notice = QStringLiteral("Drop a footage folder or drive to add it to your library.");

    // Nothing was dropped, so there is nothing to check and no reason to bother the user with a
    // notice.
    QVERIFY(!drop.drop({}));
    QVERIFY(!model().message());

    // Three ways to be no folder: a plain file, a path that does not exist and a URL that is not
    // local.
    const QList<QUrl> refused{QUrl::fromLocalFile(QString::fromStdString((files / "movie.mov").string())),
                              QUrl::fromLocalFile(QString::fromStdString((files / "absent").string())),
                              QUrl(QStringLiteral("https://example.org/footage/"))};
    for (const QUrl& url : refused) {
        model().setMessage(std::nullopt);
        checked.clear();
        QVERIFY(drop.drop({url}));
        // The answer may already have come inside drop(). Waiting for a signal that was sent
        // before would then run into the timeout, so the count is looked at first.
        QVERIFY(checked.count() == 1 || checked.wait(10'000));
        QCOMPARE(checked.first().at(1).toBool(), false);
        QCOMPARE(model().message(), std::optional<QString>(notice));
    }
    // Leaves time for a wrongly connected folder to show up before the list is read.
    QTest::qWait(100);
    QVERIFY(model().snapshot().snapshot().roots.empty());
}

void GridViewsTests::folderDropDuringARunLeavesTheRunsNotice()
{
    test::TempDir folder;
    // Only the progress is set; no run takes place, so the state lasts as long as the test needs
    // it.
    IndexProgress running;
    running.running = true;
    model().setProgress(running);
    FolderDrop drop;
    drop.setModel(&model());
    QSignalSpy checked(&drop, &FolderDrop::checked);
    QVERIFY(drop.drop({QUrl::fromLocalFile(QString::fromStdString(folder.path().string()))}));
    QVERIFY(checked.wait(10'000));
    // The folder itself is fine, so this text comes from the model refusing to connect it. The
    // drop must not cover it with its own notice.
    QCOMPARE(model().message(), std::optional<QString>(QStringLiteral("Pause preparation before connecting another folder.")));
    model().setProgress(IndexProgress{});
}

void GridViewsTests::heldFolderCheckTimesOutWithoutBlocking()
{
    test::TempDir folder;
    std::promise<void> latch;
    // The probe below is stored as a callable that has to be copyable, which a plain future is
    // not.
    std::shared_future<void> released = latch.get_future().share();
    FolderDrop drop;
    drop.setModel(&model());
    drop.setTimeout(std::chrono::milliseconds(300));
    std::atomic<bool> held{false};
    // Runs on the check's thread and stays there until the latch is set, like a look at a drive
    // that does not respond. That is why the flag shared with the main thread is atomic.
    drop.setProbe([released, &held](const std::filesystem::path&) {
        held = true;
        released.wait();
        return true;
    });
    QSignalSpy checked(&drop, &FolderDrop::checked);
    // Ticks counted while the probe is held: a main thread waiting for the check counts none.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        // Ticks before the probe has started or after the answer prove nothing, so they are not
        // counted.
        if (held && checked.isEmpty())
            ++ticks;
    });
    ticker.start(10);
    QVERIFY(drop.drop({QUrl::fromLocalFile(QString::fromStdString(folder.path().string()))}));
    QVERIFY(checked.wait(5'000));
    // 300 milliseconds hold up to about thirty ticks of 10; asking for two leaves room for a
    // loaded machine and still fails if the main thread is blocked.
    QVERIFY(ticks >= 2);
    QCOMPARE(checked.first().at(1).toBool(), false);
    QCOMPARE(model().message(),
             std::optional<QString>(QStringLiteral("Drop a footage folder or drive to add it to your library.")));

    // The late answer is dropped: nothing is connected.
    latch.set_value();
    QTest::qWait(200);
    QCOMPARE(checked.count(), 1);
    QVERIFY(model().snapshot().snapshot().roots.empty());
}

} // namespace quorv

// These tests open no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(quorv::GridViewsTests)
#include "GridViewsTests.moc"
