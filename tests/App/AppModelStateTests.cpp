// The model's fields: initial values, notifications on every assignment, the observers'
// page sizes, and the page names.
#include "App/Model/LibraryPage.h"
#include "ModelFixture.h"
#include "TestSupport/TempDir.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace quorv {

// Each test builds a model on its own temporary storage, so no state passes between them. Most
// also wait for startup, either first, so that its notifications do not mix with the test's own,
// or last, when the values wanted are those from before it.
class AppModelStateTests : public QObject {
    Q_OBJECT

private slots:
    void initialValues();
    void everyAssignmentNotifies_data();
    void everyAssignmentNotifies();
    void displayLimit_data();
    void displayLimit();
    void libraryPageRawValues();
    void optionalTextsReachQmlAsUndefined();
};

void AppModelStateTests::initialValues()
{
    test::TempDir dir;
    test::ModelFixture fixture(test::modelOptions(dir / "Storage"));
    AppModel& model = fixture.model();

    // Everything down to the storage address is read before the event loop runs, so these are the
    // values the model is constructed with and not what startup loads.
    QCOMPARE(model.page(), LibraryPage::Archive);
    QCOMPARE(model.cardSize(), 230.0);
    QCOMPARE(model.searchMode(), QStringLiteral("metadata"));
    QCOMPARE(model.discoveryCategory(), QStringLiteral("All"));
    QCOMPARE(model.nasAddress(), QStringLiteral("smb://"));
    QCOMPARE(model.displayLimit(), 100);
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(model.paused(), false);
    // Generation 0 with no clips is the snapshot the model has before it has loaded one.
    QCOMPARE(model.snapshot().generation(), 0);
    QCOMPARE(model.snapshot().snapshot().clips.size(), std::size_t(0));
    QCOMPARE(model.progress(), IndexProgress{});
    QCOMPARE(model.filters(), SearchFilters{});
    QCOMPARE(model.visualProgress(), VisualProgress{});
    QCOMPARE(model.searchQuery(), QString());
    QCOMPARE(model.selectedClipID(), std::nullopt);
    QCOMPARE(model.mcpSettings().port, 8090);
    QCOMPARE(model.mcpSettings().autoStart, false);
    QCOMPARE(model.storageURL(), QUrl::fromLocalFile(QString::fromStdString((dir / "Storage").string())));
    // Lets startup finish before the fixture and its folder are destroyed.
    QVERIFY(fixture.waitForStartup());
}

void AppModelStateTests::everyAssignmentNotifies_data()
{
    // The SIGNAL text lets one column name any of the signals, and QSignalSpy accepts it directly.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<std::function<void(AppModel&)>>("assign");

    using Assign = std::function<void(AppModel&)>;
    // The rows mostly assign what the field already holds, here false over false, so a setter that
    // skipped equal values would fail.
    QTest::newRow("paused") << QByteArray(SIGNAL(pausedChanged())) << Assign([](AppModel& m) { m.setPaused(false); });
    QTest::newRow("message") << QByteArray(SIGNAL(messageChanged()))
                             << Assign([](AppModel& m) { m.setMessage(std::nullopt); });
    QTest::newRow("sortNewest") << QByteArray(SIGNAL(sortNewestChanged()))
                                << Assign([](AppModel& m) { m.setSortNewest(false); });
    QTest::newRow("searchQuery") << QByteArray(SIGNAL(searchQueryChanged()))
                                 << Assign([](AppModel& m) { m.setSearchQuery(QString()); });
    QTest::newRow("searchMode") << QByteArray(SIGNAL(searchModeChanged()))
                                << Assign([](AppModel& m) { m.setSearchMode(QStringLiteral("metadata")); });
    QTest::newRow("filters") << QByteArray(SIGNAL(filtersChanged())) << Assign([](AppModel& m) { m.setFilters({}); });
    QTest::newRow("cardSize") << QByteArray(SIGNAL(cardSizeChanged())) << Assign([](AppModel& m) { m.setCardSize(230); });
    QTest::newRow("page") << QByteArray(SIGNAL(pageChanged()))
                          << Assign([](AppModel& m) { m.setPage(LibraryPage::Archive); });
    QTest::newRow("selectedClipID") << QByteArray(SIGNAL(selectedClipIDChanged()))
                                    << Assign([](AppModel& m) { m.setSelectedClipID(std::nullopt); });
    // The selected clip is derived from the id, so assigning the id has to announce both.
    QTest::newRow("selectedClip follows its id") << QByteArray(SIGNAL(selectedClipChanged()))
                                                 << Assign([](AppModel& m) { m.setSelectedClipID(std::nullopt); });
    // Hands the current value straight back, which makes it equal by construction.
    QTest::newRow("progress") << QByteArray(SIGNAL(progressChanged()))
                              << Assign([](AppModel& m) { m.setProgress(m.progress()); });
    QTest::newRow("nasAddress") << QByteArray(SIGNAL(nasAddressChanged()))
                                << Assign([](AppModel& m) { m.setNasAddress(QStringLiteral("smb://")); });
    QTest::newRow("discoveries") << QByteArray(SIGNAL(discoveriesChanged()))
                                 << Assign([](AppModel& m) { m.setDiscoveries({}); });
}

void AppModelStateTests::everyAssignmentNotifies()
{
    QFETCH(QByteArray, signal);
    QFETCH(std::function<void(AppModel&)>, assign);
    test::TempDir dir;
    test::ModelFixture fixture(test::modelOptions(dir / "Storage"));
    QVERIFY(fixture.waitForStartup());

    // Attached only after startup, so changes made while loading are not counted.
    QSignalSpy spy(&fixture.model(), signal.constData());
    assign(fixture.model());
    // Whatever the first call did, this one assigns a value equal to the current one. A count of 2
    // therefore means that an unchanged value was announced too.
    assign(fixture.model());
    QCOMPARE(spy.count(), 2);
}

void AppModelStateTests::displayLimit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("changeFilters");
    QTest::addColumn<int>("limit");

    // Only visual mode together with a query that is not empty gives 20; the next two rows each
    // lack one of the two and stay at 100.
    QTest::newRow("visual with a query") << "visual" << "beach" << false << 20;
    QTest::newRow("visual without a query") << "visual" << "" << false << 100;
    QTest::newRow("metadata with a query") << "metadata" << "beach" << false << 100;
    QTest::newRow("filters during a visual query") << "visual" << "beach" << true << 100;
}

void AppModelStateTests::displayLimit()
{
    QFETCH(QString, mode);
    QFETCH(QString, query);
    QFETCH(bool, changeFilters);
    QFETCH(int, limit);
    test::TempDir dir;
    test::ModelFixture fixture(test::modelOptions(dir / "Storage"));
    AppModel& model = fixture.model();

    // The order matters in the last row: mode and query bring the limit to 20, and the filters set
    // afterwards put it back to 100.
    model.setSearchMode(mode);
    model.setSearchQuery(query);
    if (changeFilters) {
        SearchFilters filters;
        filters.codec = "h264";
        model.setFilters(filters);
    }
    // Read without waiting, so the limit has to change inside the setters.
    QCOMPARE(model.displayLimit(), limit);
    QVERIFY(fixture.waitForStartup());
}

void AppModelStateTests::libraryPageRawValues()
{
    using namespace LibraryPages;
    // Every page has to survive the trip to its text and back, so a page added to the list without
    // a matching name fails here.
    for (LibraryPage page : kAllPages)
        QCOMPARE(pageFromRawValue(rawValue(page)), page);
    QCOMPARE(rawValue(LibraryPage::Discover), QStringLiteral("Discover"));
    // Names are matched with their case, and neither an unknown nor an empty text falls back to a
    // default page.
    QCOMPARE(pageFromRawValue(QStringLiteral("archive")), std::nullopt);
    QCOMPARE(pageFromRawValue(QStringLiteral("Archive")), LibraryPage::Archive);
    QCOMPARE(pageFromRawValue(QString()), std::nullopt);
}

void AppModelStateTests::optionalTextsReachQmlAsUndefined()
{
    test::TempDir dir;
    test::ModelFixture fixture(test::modelOptions(dir / "Storage"));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    // An invalid QVariant is what QML sees as undefined, so a missing message can be told apart
    // from an empty one.
    QVERIFY(!model.property("message").isValid());
    // An empty text is still a message: the property becomes valid and holds an empty string.
    model.setMessage(QString());
    QVERIFY(model.property("message").isValid());
    QCOMPARE(model.property("message").toString(), QString());
    // The way back: writing an invalid value, as QML does with undefined, clears the message
    // instead of storing an empty text.
    QVERIFY(model.setProperty("message", QVariant()));
    QCOMPARE(model.message(), std::nullopt);
}

} // namespace quorv

// Needs no window or clipboard, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(quorv::AppModelStateTests)
#include "AppModelStateTests.moc"
