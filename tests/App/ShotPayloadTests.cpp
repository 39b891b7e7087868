// Drag payloads dropped on the open shotlist, and the hover preview, over a prepared library
// (offscreen, players muted).
#include "ModelFixture.h"
#include "OrganisationSupport.h"
#include "ShotLibrary.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/SearchHit.h"

#include <QtTest>

#include <cmath>

namespace quorv {

// The payload tests check both the answer given at once and the shotlist after the change has
// settled; the hover tests check the tile's ID, set at once, apart from the player, which comes
// after the delay.
class ShotPayloadTests : public QObject {
    Q_OBJECT

private slots:
    void payloadsAreCheckedExactly_data();
    void payloadsAreCheckedExactly();
    void clipOnATileReplacesOnAZoneInserts();
    void shotMovesInFrontOfItsTarget();
    void clipPayloadTakesTheMatchedStill();
    void dropOnAShotlistNoLongerOpenIsIgnored();
    void leavingWithinTheDelayShowsNothing();
    void restingPlaysMutedFromTheStill();
    void onlyTheLastTileOwnsThePreview();
    void unplayableClipsShowNothing_data();
    void unplayableClipsShowNothing();
};

namespace {

// The 300 ms hover delay fits the waits below: leaving after 50 ms or changing tiles after 100 ms
// falls well inside it, and waits of 600 ms or more fall well past it.
AppModelOptions payloadOptions(const std::filesystem::path& storage)
{
    AppModelOptions options = test::modelOptions(storage);
    options.mutePlayers = true;
    options.player.tickIntervalMs = 20;
    options.hoverDelay = std::chrono::milliseconds(300);
    return options;
}

// The library has to be declared before the fixture that opens its storage, and the fixture before
// the reference to its model.
struct Started {
    test::ShotLibrary library;
    test::ModelFixture fixture{payloadOptions(library.storage())};
    AppModel& model = fixture.model();
};

// Keeps the list's order, so comparing two results checks the order of the shots as well as which
// ones are there.
std::vector<std::string> shotIDs(const std::vector<ShotEntry>& shots)
{
    std::vector<std::string> ids;
    for (const ShotEntry& shot : shots)
        ids.push_back(shot.id);
    return ids;
}

// Opens a new shotlist holding `gaps` open spaces.
std::vector<std::string> listOfGaps(AppModel& model, int gaps)
{
    // The new shotlist becomes the open one, so a second call leaves the first list closed. Zero
    // gaps still open an empty shotlist.
    test::openNewShotlist(model);
    for (int gap = 0; gap < gaps; ++gap)
        model.addGap();
    // QVERIFY returns without a value on failure and so cannot be used in a function that returns
    // one; qFatal ends the program instead.
    if (!test::settle(model))
        qFatal("the open spaces were not added");
    return shotIDs(model.currentShots());
}

QString clipPayload(const std::string& relativePath)
{
    return QStringLiteral("quorv-clip:") + QString::fromStdString(test::ShotLibrary::clipID(relativePath));
}

// The hit carries no score. Without a still it stands for a clip that was found as a whole.
qml::SearchHit hitOf(AppModel& model, const std::string& relativePath, std::optional<PreviewFrame> still = {})
{
    return qml::SearchHit(SearchHit{test::snapshotClip(model, test::ShotLibrary::clipID(relativePath)),
                                    std::move(still), std::nullopt});
}

} // namespace

void ShotPayloadTests::payloadsAreCheckedExactly_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("accepted");
    const QString ten = QString::fromStdString(test::ShotLibrary::clipID("ten.mp4"));
    QTest::newRow("clip") << "quorv-clip:" + ten << true << true;
    QTest::newRow("upper-case prefix") << "QUORV-CLIP:" + ten << true << false;
    QTest::newRow("leading space") << " quorv-clip:" + ten << true << false;
    // The test sets the duration of "two.mp4" to 0 for every row, so this row has a known clip
    // with nothing to play.
    QTest::newRow("clip of no duration") << "quorv-clip:" + QString::fromStdString(test::ShotLibrary::clipID("two.mp4"))
                                         << true << false;
    QTest::newRow("unknown clip") << QStringLiteral("quorv-clip:nothing") << true << false;
    // Shot IDs do not exist until the test has made its shotlists, so these two rows hold
    // placeholders that the test swaps for real payloads.
    QTest::newRow("own shot") << QStringLiteral("own shot") << true << true;
    QTest::newRow("another list's shot") << QStringLiteral("other shot") << true << false;
    // The same payload as the first row, so only the missing open shotlist can cause the refusal.
    QTest::newRow("no open shotlist") << "quorv-clip:" + ten << false << false;
}

void ShotPayloadTests::payloadsAreCheckedExactly()
{
    QFETCH(QString, payload);
    QFETCH(bool, open);
    QFETCH(bool, accepted);
    test::ShotLibrary library;
    // Changed before the model is created, so the model loads the zero duration at start-up.
    test::executeSQL(library.storage(),
                     "UPDATE assets SET duration = 0 WHERE id = '" + test::ShotLibrary::clipID("two.mp4") + "'");
    test::ModelFixture fixture(payloadOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // The order decides which list is open: the second call opens a new shotlist, so the first
    // one's shot belongs to a list that is no longer open.
    const std::string other = listOfGaps(model, 1).front();
    const std::string own = listOfGaps(model, 1).front();
    if (payload == "own shot")
        payload = QStringLiteral("quorv-shot:") + QString::fromStdString(own);
    if (payload == "other shot")
        payload = QStringLiteral("quorv-shot:") + QString::fromStdString(other);
    // Going to the page of shotlists leaves the open one, so no list can take the drop.
    if (!open)
        model.navigate(LibraryPage::Shotlists);

    // The question comes first because receiving may change the list. Both must give the same
    // answer for each row.
    QCOMPARE(model.canReceiveShotPayload(payload), accepted);
    QCOMPARE(model.receiveShotPayload(payload), accepted);
}

// A clip dropped on a tile takes the tile's shot over; on a zone it is inserted there.
void ShotPayloadTests::clipOnATileReplacesOnAZoneInserts()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::vector<std::string> gaps = listOfGaps(model, 2);
    // A role and notes on the open space show later that replacing its clip keeps them.
    model.annotateShot(QString::fromStdString(gaps[1]), QStringLiteral("Wide"), QStringLiteral("Golden hour"));
    QVERIFY(test::settle(model));

    // The third argument names the tile dropped on. The shot keeps its ID, position, role and
    // notes and only gains the clip.
    QVERIFY(model.receiveShotPayload(clipPayload("ten.mp4"), QVariant(), QString::fromStdString(gaps[1])));
    QVERIFY(test::settle(model));
    std::vector<ShotEntry> shots = model.currentShots();
    QCOMPARE(shotIDs(shots), gaps);
    QCOMPARE(shots[1].clipID, test::ShotLibrary::clipID("ten.mp4"));
    QCOMPARE(shots[1].role, std::string("Wide"));
    QCOMPARE(shots[1].notes, std::string("Golden hour"));
    QCOMPARE(shots[1].position, std::int64_t(1));

    // The second argument names the shot to insert before. The new shot takes place 0 and the list
    // grows from two to three.
    QVERIFY(model.receiveShotPayload(clipPayload("Trips/beach.mov"), QString::fromStdString(gaps[0])));
    QVERIFY(test::settle(model));
    shots = model.currentShots();
    QCOMPARE(shots.size(), std::size_t(3));
    QCOMPARE(shots[0].clipID, test::ShotLibrary::clipID("Trips/beach.mov"));
    QCOMPARE(shots[1].id, gaps[0]);
    QCOMPARE(model.message(), std::nullopt);
}

void ShotPayloadTests::shotMovesInFrontOfItsTarget()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::vector<std::string> ids = listOfGaps(model, 3);
    const auto payload = [&](int index) { return QStringLiteral("quorv-shot:") + QString::fromStdString(ids[std::size_t(index)]); };
    const auto id = [&](int index) { return QString::fromStdString(ids[std::size_t(index)]); };

    // A shot dropped in front of itself or on itself is accepted, yet the order stays as it was.
    QVERIFY(model.receiveShotPayload(payload(1), id(1)));
    QVERIFY(model.receiveShotPayload(payload(1), QVariant(), id(1)));
    QVERIFY(test::settle(model));
    QCOMPARE(shotIDs(model.currentShots()), ids);

    // On a tile a shot is moved, not put in the tile's place as a clip would be: the third shot
    // dropped on the first turns 0, 1, 2 into 2, 0, 1.
    QVERIFY(model.receiveShotPayload(payload(2), QVariant(), id(0)));
    QVERIFY(test::settle(model));
    QCOMPARE(shotIDs(model.currentShots()), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
}

void ShotPayloadTests::clipPayloadTakesTheMatchedStill()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::string ten = test::ShotLibrary::clipID("ten.mp4");
    PreviewFrame still = model.catalogue().frames(ten).at(2);
    // A time set by hand, close enough to the clip's end to shorten the shot.
    still.actual = 8.5;
    listOfGaps(model, 0);
    // The new shotlist's reload refreshes the search: the matched still is set once that is over.
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);
    model.setSearchHits({SearchHit{test::snapshotClip(model, ten), still, 0.8f}});

    // The payload names only the clip, so the start has to come from the still of the matching
    // search hit.
    QVERIFY(model.receiveShotPayload(clipPayload("ten.mp4")));

    QTRY_COMPARE(model.currentShots().size(), std::size_t(1));
    // The shot starts at the still. Of the 10 s clip 10 - 8.5 = 1.5 s are left, so the shot gets
    // that length.
    QVERIFY(std::abs(model.currentShots()[0].start - 8.5) < 1e-9);
    QVERIFY(std::abs(model.currentShots()[0].duration - 1.5) < 1e-9);
}

void ShotPayloadTests::dropOnAShotlistNoLongerOpenIsIgnored()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::string first = test::openNewShotlist(model);
    // An empty variant carries no payload and is refused at once, even with a shotlist open.
    QVERIFY(!model.receiveShotDrop(QVariant()));
    const std::string second = test::openNewShotlist(model);

    // True means only that the drop was taken: it is applied later, once the event loop runs.
    // Opening the first shotlist before then makes it stale.
    QVERIFY(model.receiveShotDrop(clipPayload("ten.mp4")));
    model.openShotlist(QString::fromStdString(first));
    QCOMPARE(model.selectedShotlistID(), QString::fromStdString(first));
    QVERIFY(test::settle(model));

    // The clip goes neither to the list it was dropped on nor to the one now open.
    QVERIFY(model.catalogue().shots(first).empty());
    QVERIFY(model.catalogue().shots(second).empty());

    // Still open when the drop applies: the clip is added.
    model.openShotlist(QString::fromStdString(second));
    QVERIFY(test::settle(model));
    QVERIFY(model.receiveShotDrop(clipPayload("ten.mp4")));
    QTRY_COMPARE(model.catalogue().shots(second).size(), std::size_t(1));
}

void ShotPayloadTests::leavingWithinTheDelayShowsNothing()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());

    model.startHoverPreview(hitOf(model, "ten.mp4"), QStringLiteral("tile"));
    // The tile is recorded at once, before the delay has passed and before there is a player.
    QCOMPARE(model.hoverPreviewID(), QStringLiteral("tile"));
    QTest::qWait(50);
    model.stopHoverPreview(QVariant(QStringLiteral("tile")));
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
    // Waits well past the 300 ms delay, so a timer left running after the stop would have made a
    // player by now.
    QTest::qWait(1000);
    QVERIFY(!model.hoverPreviewPlayer());
}

void ShotPayloadTests::restingPlaysMutedFromTheStill()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::string ten = test::ShotLibrary::clipID("ten.mp4");
    const PreviewFrame still = model.catalogue().frames(ten).at(6);

    model.startHoverPreview(hitOf(model, "ten.mp4", still), QStringLiteral("tile"));

    QTRY_VERIFY(model.hoverPreviewPlayer());
    ExactPlayer* const player = model.hoverPreviewPlayer();
    QVERIFY(player->mediaPlayer()->audioOutput()->isMuted());
    QTRY_VERIFY(player->playing());
    // More than 0.1 s past the still shows that playback is moving on; the bound of 3 s after it
    // shows that it did not begin much further into the clip.
    QTRY_VERIFY(player->position() > still.actual + 0.1);
    QVERIFY(player->position() < still.actual + 3);
    // An empty variant names no tile and stops the preview whichever tile owns it.
    model.stopHoverPreview(QVariant());
    QVERIFY(!model.hoverPreviewPlayer());
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
}

// Tile A, then tile B within the delay: only B plays, and A's late leaving leaves B's.
void ShotPayloadTests::onlyTheLastTileOwnsThePreview()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());

    model.startHoverPreview(hitOf(model, "ten.mp4"), QStringLiteral("A"));
    QTest::qWait(100);
    model.startHoverPreview(hitOf(model, "Trips/beach.mov"), QStringLiteral("B"));
    // A leaves after B has taken over. The stop names A, so it must not cancel B's pending
    // preview.
    model.stopHoverPreview(QVariant(QStringLiteral("A")));
    QCOMPARE(model.hoverPreviewID(), QStringLiteral("B"));
    QTRY_VERIFY(model.hoverPreviewPlayer());
    QTRY_VERIFY(model.hoverPreviewPlayer()->playing());
    // The same late stop again, now with B's player running: it must neither clear the ID nor
    // remove the player.
    model.stopHoverPreview(QVariant(QStringLiteral("A")));
    QCOMPARE(model.hoverPreviewID(), QStringLiteral("B"));
    QVERIFY(model.hoverPreviewPlayer());
    QCOMPARE(model.hoverPreviewPlayer()->mediaPlayer()->source().fileName(), QStringLiteral("beach.mov"));
}

void ShotPayloadTests::unplayableClipsShowNothing_data()
{
    QTest::addColumn<QString>("clip");
    QTest::newRow("pending clip") << "pending";
    QTest::newRow("offline source") << "offline";
}

void ShotPayloadTests::unplayableClipsShowNothing()
{
    QFETCH(QString, clip);
    test::ShotLibrary library;
    // A source whose folder is nowhere to be found stays offline through the start-up's
    // look-up.
    if (clip == "offline")
        test::executeSQL(library.storage(), "UPDATE roots SET path = '/nonexistent/Footage', available = 0, "
                                            "bookmark = NULL");
    test::ModelFixture fixture(payloadOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // The offline case uses a prepared clip, so only its source stands in the way. The pending
    // case uses a clip whose source is there but which has not been prepared.
    const std::string relativePath = clip == "offline" ? "ten.mp4" : "later.mp4";
    // Confirms that start-up did not bring the source back, without which the offline case would
    // test nothing.
    if (clip == "offline")
        QVERIFY(!model.snapshot().snapshot().roots.front().available);

    model.startHoverPreview(hitOf(model, relativePath), QStringLiteral("tile"));

    // Refused at once: unlike a playable clip, the tile is not even recorded.
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
    // Twice the hover delay, enough for a preview started by mistake to show itself.
    QTest::qWait(600);
    QVERIFY(!model.hoverPreviewPlayer());
}

} // namespace quorv

QTEST_MAIN(quorv::ShotPayloadTests)
#include "ShotPayloadTests.moc"
