// How snapshots reach the model: receive with an equal or a changed generation, the change
// poll, and a late older snapshot.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QtTest>

namespace quorv {

class SnapshotTests : public QObject {
    Q_OBJECT

private slots:
    void equalGenerationClosesNothing();
    void changedGenerationClosesWhatIsGone_data();
    void changedGenerationClosesWhatIsGone();
    void editsThroughAnotherCatalogueShowThroughThePoll();
    void lateOlderSnapshotIsDroppedButItsProgressApplies();
};

namespace {

DiscoveryIdea idea()
{
    DiscoveryIdea idea;
    idea.id = "idea";
    idea.title = "Beach";
    return idea;
}

// A copy of the snapshot with another generation and optionally one clip changed or left out.
AppliedSnapshot altered(const LibrarySnapshot& base, std::int64_t generation,
                        const std::function<bool(Clip&)>& keep = [](Clip&) { return true; })
{
    LibrarySnapshot snapshot = base;
    snapshot.generation = generation;
    std::erase_if(snapshot.clips, [&](Clip& clip) { return !keep(clip); });
    return AppliedSnapshot(std::move(snapshot));
}

} // namespace

void SnapshotTests::equalGenerationClosesNothing()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage(), {}, test::LibraryCopy::modelFolder()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = test::LibraryCopy::clipID("a.mp4");
    model.setSelectedClipID(QString::fromStdString(clipID));
    model.setDiscoveries({idea()});
    model.setIndexedVisualFrames(-1);

    IndexProgress progress;
    progress.currentClip = "b";
    model.receive(altered(model.snapshot().snapshot(), model.snapshot().generation(),
                          [](Clip& clip) { return clip.relativePath != "b.mp4"; }),
                  progress);

    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(2));
    QCOMPARE(model.progress(), progress);
    QCOMPARE(model.selectedClipID(), QString::fromStdString(clipID));
    QCOMPARE(model.discoveries().size(), std::size_t(1));
    QTRY_COMPARE(model.indexedVisualFrames(), 0);
}

void SnapshotTests::changedGenerationClosesWhatIsGone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("new revision") << "revision" << false;
    QTest::newRow("absent but accessible") << "absent" << true;
}

void SnapshotTests::changedGenerationClosesWhatIsGone()
{
    QFETCH(QString, change);
    QFETCH(bool, staysOpen);
    test::GeneratedLibrary library;
    library.addFile(test::testPatternClip(1.0, 160, 90, "c.mp4"), "a.mp4");
    library.scan();
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = library.clipID("a.mp4");
    model.setSelectedClipID(QString::fromStdString(clipID));
    model.setDiscoveries({idea()});

    Catalogue& catalogue = library.catalogue();
    if (change == "missing") {
        catalogue.setAvailability(library.rootID(), false, std::nullopt);
        model.receive(AppliedSnapshot(catalogue.snapshot()), model.progress());
    } else if (change == "revision") {
        library.addFile(test::testPatternClip(1.5, 160, 90, "b.mp4"), "a.mp4");
        library.scan();
        model.receive(AppliedSnapshot(catalogue.snapshot()), model.progress());
    } else {
        model.receive(altered(model.snapshot().snapshot(), model.snapshot().generation() + 1,
                              [](Clip& clip) { return clip.relativePath != "a.mp4"; }),
                      model.progress());
    }

    QCOMPARE(model.selectedClipID().has_value(), staysOpen);
    QVERIFY(model.discoveries().empty());
}

void SnapshotTests::editsThroughAnotherCatalogueShowThroughThePoll()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string clipID = test::LibraryCopy::clipID("b.mp4");
    QCOMPARE(model.snapshot().clip(clipID)->favorite, false);

    Catalogue(library.storage()).setFavorite(clipID, true);

    QTRY_VERIFY(model.snapshot().clip(clipID)->favorite);
}

void SnapshotTests::lateOlderSnapshotIsDroppedButItsProgressApplies()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const LibrarySnapshot shown = model.snapshot().snapshot();

    model.receive(altered(shown, shown.generation + 1), model.progress());
    IndexProgress runProgress;
    runProgress.running = true;
    runProgress.scanWarnings = {"folder unreadable"};
    model.receive(altered(shown, shown.generation, [](Clip&) { return false; }), runProgress);

    QCOMPARE(model.snapshot().generation(), shown.generation + 1);
    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(3));
    QCOMPARE(model.progress(), runProgress);
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::SnapshotTests)
#include "SnapshotTests.moc"
