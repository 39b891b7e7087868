// Discovery actions over a prepared library: the category filter, one load at a time, load
// failures and cancellations, saving, dismissing and restoring ideas.
#include "Gate.h"
#include "ModelFixture.h"
#include "OrganisationSupport.h"
#include "ShotLibrary.h"

#include "App/Model/Values/DiscoveryIdea.h"

#include <QtTest>

namespace quorv {

// The ideas are put into the model by hand or passed straight to an action, and a load that must
// be caught halfway is held at a gate. So no test needs a load that succeeds.
class DiscoveryTests : public QObject {
    Q_OBJECT

private slots:
    void categoriesFilterTheIdeas_data();
    void categoriesFilterTheIdeas();
    void oneLoadAtATime();
    void libraryWithoutEmbeddingsKeepsTheIdeas();
    void libraryChangeDuringALoadLeavesNoIdeas();
    void savingTwiceGivesOneShotlist();
    void savedIdeaOpens();
    void dismissedIdeasComeBackWhenRestored();
};

namespace {

// The member order matters: the fixture is built from the library's storage and the model is a
// reference into the fixture. Members are destroyed in reverse, so the library outlives the model
// that uses it.
struct Started {
    explicit Started(std::shared_ptr<test::Gate> gate = {})
        : fixture(options(library.storage(), std::move(gate))), model(fixture.model())
    {
    }

    static AppModelOptions options(const std::filesystem::path& storage, std::shared_ptr<test::Gate> gate)
    {
        AppModelOptions options = test::modelOptions(storage);
        options.mutePlayers = true;
        // Without a gate the hook keeps what modelOptions gave it. The lambda holds its own share
        // of the gate, so the gate lives as long as the hook, even after the test's own pointer is
        // gone.
        if (gate)
            options.discoveryStarting = [gate](std::stop_token stop) { gate->pass(stop, true); };
        return options;
    }

    test::ShotLibrary library;
    test::ModelFixture fixture;
    AppModel& model;
};

// Call it only after startup, since the clips and frames come from the model's catalogue. Each
// idea gets the same three hits, one per clip, at that clip's third frame (index 2).
DiscoveryIdea ideaOf(AppModel& model, const std::string& title, const std::string& category)
{
    DiscoveryIdea idea;
    idea.title = title;
    idea.category = category;
    for (const char* path : {"ten.mp4", "Trips/beach.mov", "clip.final.mov"}) {
        const Clip clip = test::snapshotClip(model, test::ShotLibrary::clipID(path));
        idea.hits.push_back(SearchHit{clip, model.catalogue().frames(clip.id).at(2), 0.5f});
    }
    // Computed last because the id is derived from the title and the hits. With equal hits, as
    // here, only the title tells two ideas' ids apart.
    idea.id = discoveryIdeaID(idea.title, idea.hits);
    return idea;
}

std::vector<std::string> titles(const std::vector<DiscoveryIdea>& ideas)
{
    std::vector<std::string> titles;
    for (const DiscoveryIdea& idea : ideas)
        titles.push_back(idea.title);
    return titles;
}

} // namespace

// "All" is carried by no idea and still lets the three through, in the order they were set.
// "Visual themes" matches none, and "places" shows that the comparison is exact about case.
void DiscoveryTests::categoriesFilterTheIdeas_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("All") << "All" << QStringList{"Harbour", "Sunset", "Market"};
    QTest::newRow("Places") << "Places" << QStringList{"Harbour", "Market"};
    QTest::newRow("Moments") << "Moments" << QStringList{"Sunset"};
    QTest::newRow("Visual themes") << "Visual themes" << QStringList{};
    QTest::newRow("case differs") << "places" << QStringList{};
}

void DiscoveryTests::categoriesFilterTheIdeas()
{
    QFETCH(QString, category);
    QFETCH(QStringList, titles);
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    model.setDiscoveries({ideaOf(model, "Harbour", "Places"), ideaOf(model, "Sunset", "Moments"),
                          ideaOf(model, "Market", "Places")});
    // Created after setDiscoveries, so that only signals from the category change are counted. The
    // "All" row expects one as well.
    QSignalSpy changes(&model, &AppModel::filteredDiscoveriesChanged);

    model.setDiscoveryCategory(category);

    std::vector<std::string> expected;
    for (const QString& title : titles)
        expected.push_back(title.toStdString());
    // Qualified because the fetched QStringList called titles hides the function of that name in
    // this scope.
    QCOMPARE(quorv::titles(model.filteredDiscoveries()), expected);
    QCOMPARE(model.qmlFilteredDiscoveries().size(), titles.size());
    QCOMPARE(changes.count(), 1);
}

void DiscoveryTests::oneLoadAtATime()
{
    auto gate = std::make_shared<test::Gate>();
    Started started(gate);
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());

    model.loadDiscoveries();
    model.loadDiscoveries();
    // Once one load waits at the gate, the next call is sure to come during a load. The two calls
    // above come before the event loop has turned.
    QTRY_COMPARE(gate->waiting(), 1);
    model.loadDiscoveries();
    gate->open();
    QTRY_VERIFY(!model.discovering());
    // A load that was queued instead of dropped would start only after the first one ended.
    // Nothing signals that it stayed away, so a fixed wait gives it time to arrive and raise the
    // count to 2.
    QTest::qWait(200);
    QCOMPARE(gate->arrived(), 1);
}

// The library has no embeddings yet: the load fails on the page and the ideas stay.
void DiscoveryTests::libraryWithoutEmbeddingsKeepsTheIdeas()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    model.setDiscoveries({ideaOf(model, "Harbour", "Places")});

    model.loadDiscoveries();
    // Checked with no turn of the event loop in between, so loadDiscoveries itself has to set the
    // flag, before any work is done.
    QVERIFY(model.discovering());
    QCOMPARE(model.discoveryError(), std::nullopt);
    QTRY_VERIFY(!model.discovering());

    QCOMPARE(model.discoveryError(),
             QStringLiteral("Prepare visual search first to search the contents of your footage."));
    QCOMPARE(titles(model.discoveries()), std::vector<std::string>{"Harbour"});
    // The failure belongs to discoveryError alone; the model's general message must stay unset.
    QCOMPARE(model.message(), std::nullopt);
}

void DiscoveryTests::libraryChangeDuringALoadLeavesNoIdeas()
{
    auto gate = std::make_shared<test::Gate>();
    Started started(gate);
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    model.setDiscoveries({ideaOf(model, "Harbour", "Places")});
    model.loadDiscoveries();
    QTRY_COMPARE(gate->waiting(), 1);

    // Written straight to the database, past the model, which has to notice the new generation by
    // itself. The gate is never opened in this test, so the load can end only by being stopped.
    test::executeSQL(started.library.storage(), "UPDATE library_state SET generation = generation + 1");

    QTRY_VERIFY(!model.discovering());
    // Unlike a failed load, which keeps the ideas, a changed library drops the one set above. The
    // stopped load must not be reported as an error either.
    QVERIFY(model.discoveries().empty());
    QCOMPARE(model.discoveryError(), std::nullopt);
}

void DiscoveryTests::savingTwiceGivesOneShotlist()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const DiscoveryIdea idea = ideaOf(model, "Harbour", "Places");
    model.setDiscoveries({idea});

    model.saveIdea(qml::DiscoveryIdea(idea), false);
    // Wraps the same constant idea, which knows nothing of the shotlist made by the first call.
    // The model therefore has to recognise the repeat without help from its argument.
    model.saveIdea(qml::DiscoveryIdea(idea), false);
    QVERIFY(test::settle(model));

    QCOMPARE(model.shotlists().size(), std::size_t(1));
    const std::string id = model.shotlists().front().id;
    // The shotlist's id must be found both on the idea in memory and in the catalogue's state for
    // that idea. The list holds three shots, one per hit, not six.
    QCOMPARE(model.discoveries().front().savedShotlistID, id);
    QCOMPARE(model.catalogue().discoveryState(idea.id).shotlistID, id);
    QCOMPARE(model.shotsByList().at(id).size(), std::size_t(3));
    // With false as the second argument, saving leaves the page alone; savedIdeaOpens passes true
    // and expects the Shotlists page.
    QCOMPARE(model.page(), LibraryPage::Archive);
}

void DiscoveryTests::savedIdeaOpens()
{
    Started started;
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const DiscoveryIdea idea = ideaOf(model, "Harbour", "Places");
    // Gives the model an old selection, so that the check for none below proves that opening the
    // shotlist cleared it.
    model.setSelectedShotID(QStringLiteral("earlier"));

    model.saveIdea(qml::DiscoveryIdea(idea), true);

    QTRY_COMPARE(model.page(), LibraryPage::Shotlists);
    QTRY_VERIFY(model.selectedShotlist());
    QCOMPARE(model.selectedShotlist()->title, std::string("Harbour"));
    QCOMPARE(model.selectedShotID(), std::nullopt);
    QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
}

void DiscoveryTests::dismissedIdeasComeBackWhenRestored()
{
    auto gate = std::make_shared<test::Gate>();
    Started started(gate);
    AppModel& model = started.model;
    QVERIFY(started.fixture.waitForStartup());
    const DiscoveryIdea harbour = ideaOf(model, "Harbour", "Places");
    model.setDiscoveries({harbour, ideaOf(model, "Sunset", "Moments")});

    model.dismissIdea(qml::DiscoveryIdea(harbour));
    QTRY_COMPARE(titles(model.discoveries()), std::vector<std::string>{"Sunset"});
    // Not retried: by the time the idea has left the list, the dismissal must already be in the
    // catalogue.
    QVERIFY(model.catalogue().discoveryState(harbour.id).dismissed);

    model.restoreIdeas();
    // Restoring starts a new load. Holding it at the gate lets the test see that the dismissal is
    // undone before that load has finished.
    QTRY_COMPARE(gate->waiting(), 1);
    QVERIFY(model.discovering());
    QVERIFY(!model.catalogue().discoveryState(harbour.id).dismissed);
    gate->open();
    QTRY_VERIFY(!model.discovering());
}

} // namespace quorv

QTEST_MAIN(quorv::DiscoveryTests)
#include "DiscoveryTests.moc"
