// Shotlist editing over a prepared library: the moment rule, failed adds, open spaces,
// moves, unavailability reasons, removal, opening a shot's moment, shotlist links.
#include "ModelFixture.h"
#include "OrganisationSupport.h"
#include "ShotLibrary.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/ShotEntry.h"

#include <QtTest>

#include <cmath>

namespace quorv {

// Each test makes its own prepared library and model, for each data row too. Commands may finish
// after they return, so a test waits with a QTRY macro or test::settle before it reads the result.
class ShotlistTests : public QObject {
    Q_OBJECT

private slots:
    void momentRule_data();
    void momentRule();
    void zeroDurationLeavesAnEmptyShotlist();
    void openSpacesAreAppendedInTurn();
    void moves_data();
    void moves();
    void reasons_data();
    void reasons();
    void removingTheOpenShotlistShowsTheOverview();
    void shotMomentOpensPausedAtItsStill();
    void refusedMomentLeavesTheOpenClip();
    void shotlistLinksOpenWhatTheCatalogueHolds();
};

namespace {

// The 20 ms tick gives a player about fifteen ticks in the 300 ms that tests wait to see it stay
// paused.
AppModelOptions shotOptions(const std::filesystem::path& storage)
{
    AppModelOptions options = test::modelOptions(storage);
    options.mutePlayers = true;
    options.player.tickIntervalMs = 20;
    return options;
}

// A still of the clip at another time (the catalogue copies the still's file, which must be
// one of its own).
PreviewFrame stillAt(AppModel& model, const std::string& clipID, double time)
{
    // Needs at least two stored stills, as at(1) throws otherwise. Id and file stay those of the
    // second still; just the time differs.
    std::vector<PreviewFrame> frames = model.catalogue().frames(clipID);
    PreviewFrame still = frames.at(1);
    still.actual = time;
    return still;
}

std::vector<std::string> shotIDs(const std::vector<ShotEntry>& shots)
{
    std::vector<std::string> ids;
    for (const ShotEntry& shot : shots)
        ids.push_back(shot.id);
    return ids;
}

// A prepared library's model, started.
struct Started {
    // The order of members matters: the model works on the library's storage, so the library is
    // made first and destroyed last.
    test::ShotLibrary library;
    test::ModelFixture fixture{shotOptions(library.storage())};
    AppModel& model = fixture.model();
};

} // namespace

void ShotlistTests::momentRule_data()
{
    // moment says how the still reaches the command: "still" as its argument, "matched" through
    // the search hits, "none" not at all, in which case time is unused.
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("duration");

    // The expected part runs 3 seconds from the still, or to the end of the clip if that is
    // nearer: 2 gives 2 to 5, while 8.5 leaves 1.5.
    QTest::newRow("still at 2 s of 10") << "ten.mp4" << "still" << 2.0 << 2.0 << 3.0;
    QTest::newRow("still at 8.5 s of 10") << "ten.mp4" << "still" << 8.5 << 8.5 << 1.5;
    // A still at 9.99 would leave 0.01 s, so the start is expected to move back to 9.95, which
    // keeps a part of 0.05 s.
    QTest::newRow("still at 9.99 s of 10") << "ten.mp4" << "still" << 9.99 << 9.95 << 0.05;
    QTest::newRow("matched still at 8.5 s of 10") << "ten.mp4" << "matched" << 8.5 << 8.5 << 1.5;
    QTest::newRow("matched still at 9.99 s of 10") << "ten.mp4" << "matched" << 9.99 << 9.95 << 0.05;
    // Without a still the part starts at 0, and the clip's 2 seconds cut it short of 3.
    QTest::newRow("no still, 2 s clip") << "two.mp4" << "none" << 0.0 << 0.0 << 2.0;
}

void ShotlistTests::momentRule()
{
    QFETCH(QString, clip);
    QFETCH(QString, moment);
    QFETCH(double, time);
    QFETCH(double, start);
    QFETCH(double, duration);
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::string clipID = test::ShotLibrary::clipID(clip.toStdString());
    const Clip record = test::snapshotClip(model, clipID);
    const std::string list = test::openNewShotlist(model);
    // Stays invalid for "matched" and "none"; in the matched rows the command has to find the time
    // in the search hits by itself.
    QVariant frame;
    if (moment == "still")
        frame = QVariant::fromValue(qml::PreviewFrame(stillAt(model, clipID, time)));
    if (moment == "matched")
        model.setSearchHits({SearchHit{record, stillAt(model, clipID, time), 0.9f}});

    model.addToShotlist(qml::Clip(record), QString::fromStdString(list), frame);

    QTRY_COMPARE(model.currentShots().size(), std::size_t(1));
    const ShotEntry shot = model.currentShots().front();
    // Compared with a tolerance, since a difference such as 10 - 9.95 is not exactly 0.05 in
    // binary.
    QVERIFY2(std::abs(shot.start - start) < 1e-9, qPrintable(QString::number(shot.start)));
    QVERIFY2(std::abs(shot.duration - duration) < 1e-9, qPrintable(QString::number(shot.duration)));
    QCOMPARE(shot.clipID, clipID);
    QCOMPARE(shot.revision, record.revision);
    QVERIFY(shot.framePath.has_value());
    QCOMPARE(model.message(), std::nullopt);
}

// The shotlist is made first and the clip added second; when the adding fails, the untitled list
// remains stored, but it is not opened and the page does not change.
void ShotlistTests::zeroDurationLeavesAnEmptyShotlist()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    Clip record = test::snapshotClip(model, test::ShotLibrary::clipID("ten.mp4"));
    // Changes the copy handed to the command; the catalogue's record keeps its 10 seconds.
    record.duration = 0;

    model.newShotlist(QVariant::fromValue(qml::Clip(record)));

    QTRY_COMPARE(model.message(), QStringLiteral("Choose a playable portion within this clip."));
    const std::vector<Shotlist> stored = model.catalogue().shotlists();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored.front().title, std::string("Untitled shotlist"));
    QVERIFY(model.catalogue().shots(stored.front().id).empty());
    QCOMPARE(model.page(), LibraryPage::Archive);
    QCOMPARE(model.selectedShotlistID(), std::nullopt);
}

// The second and third commands find the shotlist the first made open.
void ShotlistTests::openSpacesAreAppendedInTurn()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const Clip record = test::snapshotClip(model, test::ShotLibrary::clipID("ten.mp4"));

    // The commands are given without waiting in between. addGap names no shotlist, so the result
    // depends on the commands running in order, each gap finding the list that newShotlist opened.
    model.newShotlist(QVariant::fromValue(qml::Clip(record)));
    model.addGap();
    model.addGap();
    QVERIFY(test::settle(model));

    const std::vector<ShotEntry> shots = model.currentShots();
    QCOMPARE(shots.size(), std::size_t(3));
    QCOMPARE(shots[0].clipID, record.id);
    for (const ShotEntry& gap : {shots[1], shots[2]}) {
        QVERIFY(gap.isGap());
        QCOMPARE(gap.start, 0.0);
        QCOMPARE(gap.duration, 0.0);
    }
    QCOMPARE(model.message(), std::nullopt);
}

void ShotlistTests::moves_data()
{
    // moved and target are places in a row of three open spaces; order lists the old places in
    // their new order, so {2, 0, 1} means the last one came to the front.
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("order");
    // -1: an id not in the list; -2: no target.
    QTest::newRow("before itself") << 1 << 1 << QList<int>{0, 1, 2};
    QTest::newRow("not in the list") << -1 << 0 << QList<int>{0, 1, 2};
    // A target that isn't in the list counts as none, and the shot goes to the end.
    QTest::newRow("target not in the list") << 0 << -1 << QList<int>{1, 2, 0};
    QTest::newRow("no target") << 0 << -2 << QList<int>{1, 2, 0};
    QTest::newRow("before the first") << 2 << 0 << QList<int>{2, 0, 1};
}

void ShotlistTests::moves()
{
    QFETCH(int, moved);
    QFETCH(int, target);
    QFETCH(QList<int>, order);
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    test::openNewShotlist(model);
    for (int gap = 0; gap < 3; ++gap)
        model.addGap();
    QVERIFY(test::settle(model));
    const std::vector<std::string> ids = shotIDs(model.currentShots());
    QCOMPARE(ids.size(), std::size_t(3));
    // -1 becomes an id that no shot has. -2 must not come here, where ids.at() would throw; the
    // call below turns it into an invalid QVariant first.
    const auto idOf = [&](int index) { return index == -1 ? QStringLiteral("elsewhere") : QString::fromStdString(ids.at(std::size_t(index))); };

    model.moveShot(idOf(moved), target == -2 ? QVariant() : QVariant(idOf(target)));
    QVERIFY(test::settle(model));

    std::vector<std::string> expected;
    for (int index : order)
        expected.push_back(ids.at(std::size_t(index)));
    QCOMPARE(shotIDs(model.currentShots()), expected);
    // The stored order is compared as well as the model's, so a move that was shown but not saved
    // would fail.
    QCOMPARE(shotIDs(model.catalogue().shots(model.selectedShotlistID()->toStdString())), expected);
    QCOMPARE(model.message(), std::nullopt);
}

void ShotlistTests::reasons_data()
{
    QTest::addColumn<QString>("shot");
    QTest::addColumn<QVariant>("reason");
    QTest::newRow("open space") << "gap" << QVariant(QStringLiteral("Choose a shot"));
    QTest::newRow("removed clip") << "removed"
                                  << QVariant(QStringLiteral("This file was removed from its source. Refresh your results."));
    QTest::newRow("new revision") << "old revision" << QVariant(QStringLiteral("Source changed \u00B7 choose this shot again"));
    QTest::newRow("offline source") << "offline" << QVariant(QStringLiteral("Source drive offline"));
    QTest::newRow("pending clip") << "pending" << QVariant(QStringLiteral("Clip needs preparation"));
    // The clip lasts 2 s and the shot starts at 1 s. An end at 2.0005 still counts as inside, one
    // at 2.002 does not, so the tolerance lies between these two. An invalid QVariant stands for a
    // usable shot.
    QTest::newRow("end 0.0005 s after the clip's") << "end +0.0005" << QVariant();
    QTest::newRow("end 0.002 s after the clip's") << "end +0.002" << QVariant(QStringLiteral("Clip needs preparation"));
    QTest::newRow("no duration") << "no duration" << QVariant(QStringLiteral("Clip needs preparation"));
}

void ShotlistTests::reasons()
{
    QFETCH(QString, shot);
    QFETCH(QVariant, reason);
    // Library and fixture are made apart here, since the offline row has to change the storage
    // before the model starts.
    test::ShotLibrary library;
    // A source whose folder is nowhere to be found stays offline through the start-up's
    // look-up.
    if (shot == "offline")
        test::executeSQL(library.storage(), "UPDATE roots SET path = '/nonexistent/Footage', available = 0, "
                                            "bookmark = NULL");
    test::ModelFixture fixture(shotOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string two = test::ShotLibrary::clipID("two.mp4");
    const Clip clip = test::snapshotClip(model, two);
    // Starts out as a usable shot, covering 1 s to 2 s of the clip; the branches below then change
    // what their row is about.
    ShotEntry entry;
    entry.id = "shot";
    entry.clipID = two;
    entry.revision = clip.revision;
    entry.start = 1;
    entry.duration = 1;

    if (shot == "gap") {
        entry.clipID.reset();
    } else if (shot == "removed") {
        // Listed in a shotlist, then gone from the library: the next refresh reads why.
        const std::string list = test::openNewShotlist(model);
        model.addToShotlist(qml::Clip(clip), QString::fromStdString(list));
        QTRY_COMPARE(model.currentShots().size(), std::size_t(1));
        entry = model.currentShots().front();
        // The row is changed past the model, so the refresh is what tells the model; its callback
        // marks the end.
        test::executeSQL(library.storage(), "UPDATE assets SET removed = 1 WHERE id = '" + two + "'");
        bool refreshed = false;
        model.refreshOrganization([&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
    } else if (shot == "old revision") {
        entry.revision = clip.revision - 1;
    } else if (shot == "offline") {
        // Checks that start-up did not bring the source back, or the row would test an online
        // clip.
        QVERIFY(!model.snapshot().root(clip.rootID)->available);
    } else if (shot == "pending") {
        const Clip later = test::snapshotClip(model, test::ShotLibrary::clipID("later.mp4"));
        QCOMPARE(later.status, std::string("pending"));
        entry.clipID = later.id;
        entry.revision = later.revision;
        entry.start = 0;
        entry.duration = 0.5;
    } else if (shot == "end +0.0005") {
        entry.duration = clip.duration - entry.start + 0.0005;
    } else if (shot == "end +0.002") {
        entry.duration = clip.duration - entry.start + 0.002;
    } else if (shot == "no duration") {
        entry.duration = 0;
    }

    QCOMPARE(model.shotUnavailableReason(qml::ShotEntry(entry)), reason);
}

void ShotlistTests::removingTheOpenShotlistShowsTheOverview()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const Clip beach = test::snapshotClip(model, test::ShotLibrary::clipID("Trips/beach.mov"));
    const std::string list = test::openNewShotlist(model);
    model.addToShotlist(qml::Clip(beach), QString::fromStdString(list));
    QTRY_COMPARE(model.currentShots().size(), std::size_t(1));
    model.playShotlist();
    QTRY_VERIFY(model.sequencePlayer());
    QVERIFY(model.sequencePlaying());

    model.removeShotlist(QString::fromStdString(list));

    // Once the list is gone from the model, the checks below don't wait: selection, page and
    // player have to be settled by then.
    QTRY_VERIFY(model.shotlists().empty());
    QCOMPARE(model.selectedShotlistID(), std::nullopt);
    QCOMPARE(model.page(), LibraryPage::Shotlists);
    QVERIFY(!model.sequencePlaying());
    QVERIFY(!model.sequencePlayer());
    QVERIFY(model.catalogue().shotlists().empty());
}

void ShotlistTests::shotMomentOpensPausedAtItsStill()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const std::string ten = test::ShotLibrary::clipID("ten.mp4");
    const Clip clip = test::snapshotClip(model, ten);
    const PreviewFrame still = model.catalogue().frames(ten).at(4);
    const std::string list = test::openNewShotlist(model);
    model.addToShotlist(qml::Clip(clip), QString::fromStdString(list), QVariant::fromValue(qml::PreviewFrame(still)));
    QTRY_COMPARE(model.currentShots().size(), std::size_t(1));
    ShotEntry shot = model.currentShots().front();

    // A copy one revision behind stands for a shot saved before the source changed. It is tried
    // while no clip is open, so an empty selection afterwards shows the refusal.
    ShotEntry old = shot;
    *old.revision -= 1;
    model.openShotMoment(qml::ShotEntry(old));
    QTRY_COMPARE(model.message(), QStringLiteral("The source changed after this moment was saved. Choose the shot "
                                                 "again to use the current footage."));
    QVERIFY(test::settle(model));
    QCOMPARE(model.selectedClipID(), std::nullopt);

    model.openShotMoment(qml::ShotEntry(shot));
    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(ten));
    // The model's position must match the still's time exactly; the player's own is allowed to
    // differ by less than 0.05 s.
    QCOMPARE(model.position(), still.actual);
    QCOMPARE(model.selectedFrameID(), QString::fromStdString(still.id));
    QTRY_VERIFY(model.player());
    QTRY_VERIFY(std::abs(model.player()->position() - still.actual) < 0.05);
    // Gives a player that starts by itself time to show it.
    QTest::qWait(300);
    QVERIFY(!model.player()->playing());
}

// A clip refused after the snapshot was read: the clip that is open stays as it was.
void ShotlistTests::refusedMomentLeavesTheOpenClip()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const Clip ten = test::snapshotClip(model, test::ShotLibrary::clipID("ten.mp4"));
    Clip two = test::snapshotClip(model, test::ShotLibrary::clipID("two.mp4"));
    const PreviewFrame still = model.catalogue().frames(ten.id).at(3);
    model.openMoment(qml::Clip(ten), QVariant::fromValue(qml::PreviewFrame(still)), false);
    QTRY_VERIFY(model.player());
    QTRY_VERIFY(std::abs(model.player()->position() - still.actual) < 0.05);
    // Kept to show later that the same player object is still there, not a new one at the same
    // place.
    ExactPlayer* const player = model.player();

    // Raises the revision in the local copy alone, so the request doesn't match what the catalogue
    // holds.
    two.revision += 1;
    const PreviewFrame twoStill = model.catalogue().frames(two.id).at(2);
    model.openMoment(qml::Clip(two), QVariant::fromValue(qml::PreviewFrame(twoStill)), true);
    QTRY_VERIFY(model.message().has_value());
    QVERIFY(test::settle(model));

    QCOMPARE(model.selectedClipID(), QString::fromStdString(ten.id));
    QCOMPARE(model.selectedFrameID(), QString::fromStdString(still.id));
    QCOMPARE(model.position(), still.actual);
    QCOMPARE(model.player(), player);
    QTest::qWait(300);
    QVERIFY(!player->playing());
}

// A shotlist made through another catalogue on the same storage since the last refresh opens;
// a removed one only refreshes.
void ShotlistTests::shotlistLinksOpenWhatTheCatalogueHolds()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    // A second Catalogue on the same storage writes without going through the model, so the link
    // names a shotlist that the model has not listed yet.
    Catalogue agent(started.library.storage());
    const std::string made = agent.createShotlist("From an agent", std::nullopt);

    model.openURL(QStringLiteral("quorvane://shotlist/") + QString::fromStdString(made));
    QTRY_COMPARE(model.selectedShotlistID(), QString::fromStdString(made));
    QCOMPARE(model.page(), LibraryPage::Shotlists);

    const std::string gone = agent.createShotlist("Removed", std::nullopt);
    agent.removeShotlist(gone);
    // Leaves the Shotlists page, so a link that opened a shotlist after all would show as a change
    // of page.
    model.navigate(LibraryPage::Archive);
    // This one makes the refresh visible. The model listed one shotlist before; without a new one
    // the count would stay at 1 and the test couldn't tell that the link had led to a refresh.
    agent.createShotlist("Later", std::nullopt);
    model.openURL(QStringLiteral("quorvane://shotlist/") + QString::fromStdString(gone));
    QTRY_COMPARE(model.shotlists().size(), std::size_t(2));
    QCOMPARE(model.page(), LibraryPage::Archive);
    QCOMPARE(model.selectedShotlistID(), std::nullopt);
}

} // namespace quorv

QTEST_MAIN(quorv::ShotlistTests)
#include "ShotlistTests.moc"
