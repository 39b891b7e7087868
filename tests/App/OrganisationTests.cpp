// Collections, favourites and notes over real catalogues: the recent clips and their sample
// stills, the collection editor, removal, membership toggles, the library view and the page
// commands, observed through the model.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "OrganisationSupport.h"

#include "App/Model/CommandLane.h"
#include "App/Model/Values/Clip.h"
#include "App/Model/Values/LibraryCollection.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QtTest>

#include <atomic>

namespace quorv {

// The first two tests drive a CommandLane alone. The others prepare a storage folder, start a
// ModelFixture on it, wait for startup and then call the model as the pages would. Rows changed
// through executeSQL before the fixture is made are part of what startup loads. Commands that
// write to the catalogue end after the call returns, so their effects are polled with the QTRY
// macros or awaited with settle, while view state is compared straight after the call. The library
// is declared before the fixture, so the folder outlives the model that has it open.
class OrganisationTests : public QObject {
    Q_OBJECT

private slots:
    void commandsTakeTurns();
    void quittingEndsTheTurns();
    void recentClipsAreTheNewestEight();
    void recentFramesSampleTheStills();
    void blankNameKeepsTheEditorOpen();
    void collectionFromAClipMenuIsShown();
    void renameKeepsTheID();
    void failedAddAfterCreateMakesOneCollection();
    void removingACollectionLeavesOnlyItsView();
    void membershipToggledTwiceIsUnchanged();
    void choosingACollectionShowsTheArchive();
    void discoverStartsOneLoad();
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row it added; the two names must stay in step.
    void archiveHomeNeedsAllFootageWithoutSearch_data();
    void archiveHomeNeedsAllFootageWithoutSearch();
};

namespace {

// Wraps the clip the way QML passes it to editCollection. The id must be in the snapshot, since
// snapshotClip ends the program otherwise.
QVariant clipValue(AppModel& model, const std::string& id)
{
    return QVariant::fromValue(qml::Clip(test::snapshotClip(model, id)));
}

// Gives the first collection of that name, or null. The pointer is to an entry of the model's
// list, so callers copy the id out of it before starting a command that reloads the list.
const LibraryCollection* collectionNamed(AppModel& model, const std::string& name)
{
    for (const LibraryCollection& collection : model.collections())
        if (collection.name == name)
            return &collection;
    return nullptr;
}

// Makes a collection through the editor and waits until it is the library view.
std::string createCollection(AppModel& model, const QString& name)
{
    // The order counts: opening the editor sets its name afresh, so a name set before
    // editCollection would be lost, and saveCollection takes the name the editor holds at that
    // moment.
    model.editCollection();
    model.setCollectionName(name);
    model.saveCollection();
    // Being listed is not enough, because the save also selects the new collection and callers
    // start from that view. The null test comes first, so the id is not read while the collection
    // is still missing.
    const auto shown = [&] {
        const LibraryCollection* made = collectionNamed(model, name.toStdString());
        return made && model.selectedCollectionID() == QString::fromStdString(made->id);
    };
    // QVERIFY cannot be used here: on failure it returns without a value, which a function giving
    // back a string does not allow.
    if (!QTest::qWaitFor(shown, 10'000))
        qFatal("the collection was not made");
    return collectionNamed(model, name.toStdString())->id;
}

// Looks in the memberships the model has loaded, so a toggle shows here after its reload. A clip
// in no collection may have no entry at all, hence find instead of at, which would throw.
bool isMember(AppModel& model, const std::string& clipID, const std::string& collectionID)
{
    const auto entry = model.collectionMemberships().find(clipID);
    return entry != model.collectionMemberships().end() && entry->second.contains(collectionID);
}

std::vector<std::string> names(const std::vector<Clip>& clips)
{
    std::vector<std::string> names;
    for (const Clip& clip : clips)
        names.push_back(clip.relativePath);
    return names;
}

} // namespace

// A command invoked while another waits on the worker runs after it; one invoked from inside
// the running command runs at once.
void OrganisationTests::commandsTakeTurns()
{
    CommandLane lane;
    std::vector<std::string> order;
    CommandLane::Done firstDone;
    lane.run([&](CommandLane::Done done) {
        order.push_back("first");
        // This nested command does not call its Done, and yet "second" and "third" run later: a
        // command started inside a running one has no turn of its own that the lane would wait
        // for.
        lane.run([&](CommandLane::Done) { order.push_back("inside"); });
        // Keeping the Done instead of calling it leaves the first command running after its
        // function has returned, as a command waiting for a worker's reply does.
        firstDone = std::move(done);
    });
    lane.run([&](CommandLane::Done done) {
        order.push_back("second");
        done();
    });
    lane.run([&](CommandLane::Done done) {
        order.push_back("third");
        done();
    });
    // The two later commands have been handed over but must not have started, since the first turn
    // is still open.
    QCOMPARE(order, (std::vector<std::string>{"first", "inside"}));
    QVERIFY(lane.busy());
    // Ending the first turn lets "second" run, and that command ends its own turn at once, so
    // "third" follows. The repeated call belongs to a turn that is over: it must neither run a
    // command again nor disturb the lane, so the list still has four entries.
    firstDone();
    firstDone();
    QCOMPARE(order, (std::vector<std::string>{"first", "inside", "second", "third"}));
    QVERIFY(!lane.busy());
}

// Quitting drops the replies a running command waits for: the commands behind it and every
// later one run at once, and a late end of the old turn changes nothing.
void OrganisationTests::quittingEndsTheTurns()
{
    CommandLane lane;
    std::vector<std::string> order;
    CommandLane::Done firstDone;
    lane.run([&](CommandLane::Done done) {
        order.push_back("first");
        firstDone = std::move(done);
    });
    // This command ignores its Done. Before quitting that would hold up the lane; after it the
    // lane must be idle all the same.
    lane.run([&](CommandLane::Done) { order.push_back("waiting"); });
    QCOMPARE(order, (std::vector<std::string>{"first"}));
    lane.quit();
    QCOMPARE(order, (std::vector<std::string>{"first", "waiting"}));
    QVERIFY(!lane.busy());
    // Neither "later" nor "last" ends its turn, so "last" can run only because commands no longer
    // wait for one another after quit.
    lane.run([&](CommandLane::Done) { order.push_back("later"); });
    lane.run([&](CommandLane::Done) { order.push_back("last"); });
    // The first command's Done arrives after quit has already given up its turn; the order and the
    // idle state must stay as they were.
    firstDone();
    QCOMPARE(order, (std::vector<std::string>{"first", "waiting", "later", "last"}));
    QVERIFY(!lane.busy());
}

// Twenty clips are cut down to eight: the two stamped 5000 come first, then clip27 (1027) down to
// clip22 (1022). The tie at 5000 is settled by name, A.mov before b.mov, although b.mov was put
// into the library first.
void OrganisationTests::recentClipsAreTheNewestEight()
{
    test::GeneratedLibrary library;
    // Adding 10 to the index gives names from clip10 to clip27, so the number has two digits
    // throughout, which the SQL below relies on. The lengths differ too, from 0.2 to 0.88.
    for (int index = 0; index < 18; ++index)
        library.addFile(test::testPatternClip(0.2 + 0.04 * index, 64, 36, "recent" + std::to_string(index) + ".mp4"),
                        "clip" + std::to_string(index + 10) + ".mp4");
    library.addFile(test::testPatternClip(0.3, 48, 32, "lower.mp4"), "b.mov");
    library.addFile(test::testPatternClip(0.3, 32, 48, "upper.mp4"), "A.mov");
    library.scan();
    // The scan has stamped the files with its own times; these replace them. SQL counts characters
    // from 1, so substr at 5 with length 2 takes "27" out of "clip27.mp4" and the clip gets 1027.
    test::executeSQL(library.storage(), "UPDATE assets SET added = 1000 + CAST(substr(relativePath, 5, 2) AS INTEGER) "
                               "WHERE relativePath LIKE 'clip%';"
                               "UPDATE assets SET added = 5000 WHERE relativePath IN ('b.mov', 'A.mov');");
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // With fewer clips loaded, a list of eight would say less about where the cut falls.
    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(20));

    QCOMPARE(names(model.recentClips()), (std::vector<std::string>{"A.mov", "b.mov", "clip27.mp4", "clip26.mp4",
                                                                   "clip25.mp4", "clip24.mp4", "clip23.mp4",
                                                                   "clip22.mp4"}));
    QCOMPARE(model.qmlRecentClips().size(), 8);
}

// Of twelve stills the ones at 1, 5 and 9; of three the one at 1; of one none.
void OrganisationTests::recentFramesSampleTheStills()
{
    test::LibraryCopy library;
    const std::string a = test::LibraryCopy::clipID("a.mp4");
    const std::string b = test::LibraryCopy::clipID("b.mp4");
    const std::string c = test::LibraryCopy::clipID("folder/c.mp4");
    // Ordinals count from 0: b keeps 0, 1 and 2, and c keeps 0 alone, while a is left with its
    // full set. Doing this before the model starts means the samples are taken from the shortened
    // lists.
    test::executeSQL(library.storage(), "DELETE FROM frames WHERE assetID = '" + b + "' AND ordinal >= 3;"
                               "DELETE FROM frames WHERE assetID = '" + c + "' AND ordinal >= 1;");
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // The clip without samples must have an entry as well, holding an empty list. The lambda below
    // depends on it, since at throws for an id that is missing.
    QTRY_COMPARE(model.recentFrames().size(), std::size_t(3));

    const auto ordinals = [&](const std::string& id) {
        std::vector<std::int64_t> ordinals;
        for (const PreviewFrame& frame : model.recentFrames().at(id))
            ordinals.push_back(frame.ordinal);
        return ordinals;
    };
    // The samples start at 1 and step by four. With three stills, 5 and 9 do not exist and only 1
    // is left; with one still, even position 1 is missing.
    QCOMPARE(ordinals(a), (std::vector<std::int64_t>{1, 5, 9}));
    QCOMPARE(ordinals(b), (std::vector<std::int64_t>{1}));
    QCOMPARE(ordinals(c), std::vector<std::int64_t>{});
}

void OrganisationTests::blankNameKeepsTheEditorOpen()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    model.editCollection();
    model.setCollectionName(QStringLiteral("   "));
    model.saveCollection();

    // The message is polled, since the save answers after the call has returned. The editor must
    // then still hold the three spaces, untrimmed, so that the user can go on from what was typed.
    QTRY_COMPARE(model.message(), QStringLiteral("Enter a name to save this item."));
    QVERIFY(model.showCollectionEditor());
    QCOMPARE(model.collectionName(), QStringLiteral("   "));
    QVERIFY(model.collections().empty());
}

void OrganisationTests::collectionFromAClipMenuIsShown()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string a = test::LibraryCopy::clipID("a.mp4");
    // A search is set beforehand so that the empty query checked at the end shows that saving
    // cleared it.
    model.setSearchQuery(QStringLiteral("beach"));

    // The empty first argument asks for a new collection; the second names the clip that goes into
    // it on saving. That is why no editing id is set although a clip was passed.
    model.editCollection(QVariant(), clipValue(model, a));
    QVERIFY(model.showCollectionEditor());
    QCOMPARE(model.editingCollectionID(), std::nullopt);
    model.setCollectionName(QStringLiteral("Coast"));
    model.saveCollection();

    QTRY_VERIFY(collectionNamed(model, "Coast"));
    const std::string id = collectionNamed(model, "Coast")->id;
    // The selection is polled separately from the list: the collection may be listed a moment
    // before it becomes the view. The membership and the count of 1 are read after both.
    QTRY_COMPARE(model.selectedCollectionID(), QString::fromStdString(id));
    QVERIFY(isMember(model, a, id));
    QCOMPARE(collectionNamed(model, "Coast")->clipCount, 1);
    QVERIFY(!model.showCollectionEditor());
    QCOMPARE(model.searchQuery(), QString());
    QCOMPARE(model.page(), LibraryPage::Archive);
    QVERIFY(!model.favoritesOnly());
    QCOMPARE(model.message(), std::nullopt);
}

void OrganisationTests::renameKeepsTheID()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string id = createCollection(model, QStringLiteral("Coast"));
    // Moves the view away from the collection, so that the checks at the end show the rename
    // bringing it back and ending the favourites view.
    model.selectCollection(QVariant(), true);
    QTRY_VERIFY(model.favoritesOnly());

    model.editCollection(QVariant::fromValue(qml::LibraryCollection(*collectionNamed(model, "Coast"))));
    QCOMPARE(model.editingCollectionID(), QString::fromStdString(id));
    QCOMPARE(model.collectionName(), QStringLiteral("Coast"));
    model.setCollectionName(QStringLiteral("Shore"));
    model.saveCollection();

    QTRY_VERIFY(collectionNamed(model, "Shore"));
    // The same id and a single collection together show that the entry was renamed, not replaced
    // by a new one or joined by a second.
    QCOMPARE(collectionNamed(model, "Shore")->id, id);
    QCOMPARE(model.collections().size(), std::size_t(1));
    QTRY_COMPARE(model.selectedCollectionID(), QString::fromStdString(id));
    QVERIFY(!model.favoritesOnly());
}

// The clip goes before the editor is saved: each save fails on the clip, and the second
// renames the collection the first made instead of making another.
void OrganisationTests::failedAddAfterCreateMakesOneCollection()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string a = test::LibraryCopy::clipID("a.mp4");
    model.editCollection(QVariant(), clipValue(model, a));
    model.setCollectionName(QStringLiteral("Coast"));
    // Marks the clip as removed behind the model's back, after the editor has taken it. The
    // collection can still be made, but adding the clip to it fails.
    test::executeSQL(library.storage(), "UPDATE assets SET removed = 1 WHERE id = '" + a + "'");

    model.saveCollection();
    QTRY_VERIFY(model.message().has_value());
    // The text is copied because the next line clears the message. Without that clearing, the wait
    // after the second save would be met at once by the first save's error.
    const QString error = *model.message();
    model.setMessage(std::nullopt);
    model.setCollectionName(QStringLiteral("Coast again"));
    model.saveCollection();
    QTRY_COMPARE(model.message(), error);
    QVERIFY(model.showCollectionEditor());

    // Read from the catalogue itself, because what counts is how many collections the two failed
    // saves have stored: one, under the second name.
    const std::vector<LibraryCollection> stored = model.catalogue().collections();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored.front().name, std::string("Coast again"));

    // A new editor starts over.
    model.editCollection();
    model.setCollectionName(QStringLiteral("Other"));
    model.saveCollection();
    // "Coast again" and "Other". Had the new editor kept the id from the failed saves, this save
    // would have renamed the first collection and the count would stay at 1.
    QTRY_COMPARE(model.collections().size(), std::size_t(2));
}

void OrganisationTests::removingACollectionLeavesOnlyItsView()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string other = createCollection(model, QStringLiteral("Other"));
    const std::string shown = createCollection(model, QStringLiteral("Shown"));
    QCOMPARE(model.selectedCollectionID(), QString::fromStdString(shown));

    model.removeCollection(QString::fromStdString(other));
    QTRY_COMPARE(model.collections().size(), std::size_t(1));
    // createCollection leaves the collection it made as the view, so "Shown" is selected here, and
    // removing "Other" must not touch that.
    QCOMPARE(model.selectedCollectionID(), QString::fromStdString(shown));

    model.removeCollection(QString::fromStdString(shown));
    QTRY_VERIFY(model.collections().empty());
    // Checked without waiting: by the time the list is empty the selection must already be gone,
    // so the view does not point at a collection that no longer exists.
    QCOMPARE(model.selectedCollectionID(), std::nullopt);
    QVERIFY(model.archiveHome());
}

void OrganisationTests::membershipToggledTwiceIsUnchanged()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string a = test::LibraryCopy::clipID("a.mp4");
    const std::string id = createCollection(model, QStringLiteral("Coast"));
    const qml::Clip clip(test::snapshotClip(model, a));
    const qml::LibraryCollection collection(*collectionNamed(model, "Coast"));

    // The second toggle is sent before the first has applied and must still undo it. If both
    // decided from the state at the time of the call, each would see a clip that is not a member
    // and add it.
    model.toggleMembership(clip, collection);
    model.toggleMembership(clip, collection);
    QVERIFY(test::settle(model));
    QVERIFY(!isMember(model, a, id));
    // The catalogue must have no entry for the clip, not merely one with an empty set.
    QVERIFY(!model.catalogue().memberships().contains(a));

    model.toggleMembership(clip, collection);
    QVERIFY(test::settle(model));
    QVERIFY(isMember(model, a, id));
    QCOMPARE(model.message(), std::nullopt);
}

void OrganisationTests::choosingACollectionShowsTheArchive()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string id = createCollection(model, QStringLiteral("Coast"));
    model.navigate(LibraryPage::Shotlists);
    QCOMPARE(model.page(), LibraryPage::Shotlists);
    // No shotlist has this id; any value will do to show that choosing a collection closes the
    // open shotlist.
    model.setSelectedShotlistID(QStringLiteral("open"));
    model.setSearchQuery(QStringLiteral("sea"));

    model.selectCollection(QString::fromStdString(id));

    // Compared with no wait: selectCollection changes page, shotlist, selection and search within
    // the call, before any clips are loaded.
    QCOMPARE(model.page(), LibraryPage::Archive);
    QCOMPARE(model.selectedShotlistID(), std::nullopt);
    QCOMPARE(model.selectedCollectionID(), QString::fromStdString(id));
    QCOMPARE(model.searchQuery(), QString());
    QVERIFY(!model.archiveHome());

    // Favourites and a collection exclude each other: asking for the one drops the selected id of
    // the other.
    model.selectCollection(QVariant(), true);
    QVERIFY(model.favoritesOnly());
    QCOMPARE(model.selectedCollectionID(), std::nullopt);
}

void OrganisationTests::discoverStartsOneLoad()
{
    test::LibraryCopy library;
    AppModelOptions options = test::modelOptions(library.storage());
    // The hook holds its own share of the counter, which is atomic, so it can count from another
    // thread and does not depend on this function's variables. It has to be set before the options
    // are moved into the fixture.
    auto loads = std::make_shared<std::atomic<int>>(0);
    options.discoveryStarting = [loads](std::stop_token) { ++*loads; };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    model.setSelectedShotlistID(QStringLiteral("open"));

    model.navigate(LibraryPage::Discover);
    // The second visit comes while the first one's load is under way. It must join that load, so
    // the count read after discovering has ended is 1.
    model.navigate(LibraryPage::Discover);
    QCOMPARE(model.page(), LibraryPage::Discover);
    QCOMPARE(model.selectedShotlistID(), std::nullopt);
    QVERIFY(model.discovering());
    QTRY_VERIFY(!model.discovering());
    QCOMPARE(loads->load(), 1);
}

void OrganisationTests::archiveHomeNeedsAllFootageWithoutSearch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("home");
    // The one row in which nothing is changed and the archive home stays. The others each change
    // one thing, so a failing row names the condition that was missed.
    QTest::newRow("all footage") << "none" << true;
    QTest::newRow("search text") << "text" << false;
    QTest::newRow("a filter") << "filter" << false;
    QTest::newRow("a source") << "root" << false;
    QTest::newRow("a folder") << "directory" << false;
    QTest::newRow("needs attention") << "issues" << false;
    QTest::newRow("favourites") << "favorites" << false;
    QTest::newRow("another page") << "page" << false;
}

void OrganisationTests::archiveHomeNeedsAllFootageWithoutSearch()
{
    QFETCH(QString, change);
    QFETCH(bool, home);
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // Made after startup, so that signals sent while the library loads are not counted as a change
    // made by the row.
    QSignalSpy changes(&model, &AppModel::archiveHomeChanged);

    // A single space already counts as search text here, so the home view goes although there is
    // no word to look for.
    if (change == "text")
        model.setSearchQuery(QStringLiteral(" "));
    else if (change == "filter") {
        SearchFilters filters;
        filters.codec = "h264";
        model.setFilters(filters);
    } else if (change == "root")
        model.selectLibrary(QString::fromStdString(model.snapshot().snapshot().roots.front().id), std::nullopt);
    else if (change == "directory")
        model.setSelectedDirectoryID(QStringLiteral("folder"));
    else if (change == "issues")
        model.selectLibrary(std::nullopt, std::nullopt, true);
    else if (change == "favorites")
        model.selectCollection(QVariant(), true);
    else if (change == "page")
        model.navigate(LibraryPage::Shotlists);

    QCOMPARE(model.archiveHome(), home);
    // Checks the signal in both directions: bindings in QML need it when the value changes, and
    // the row without a change must not send it.
    QCOMPARE(changes.isEmpty(), change == "none");
}

} // namespace quorv

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included after it; without
// that the class has no meta-object code to link, and Qt Test finds its slots through it.
QTEST_MAIN(quorv::OrganisationTests)
#include "OrganisationTests.moc"
