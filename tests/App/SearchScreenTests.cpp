// Pictures of the search bar and its filter popup on a real X server (Xvfb), written to
// "<build dir>/screenshots/search/" for people to look at: the metadata bar, the visual bar
// in its three states, the popup with filters set and the duration message, and the date
// picker open. None may be blank, and no symbol may be missing.
#include "Screenshot.h"
#include "WindowSetup.h"

#include <QtTest>

namespace quorv {

class SearchScreenTests : public QObject {
    Q_OBJECT

private slots:
    void searchBarStates();
    void filterPopup();
};

namespace {

bool save(test::WindowScene& scene, const char* name)
{
    QTest::qWait(150); // images come from the symbol provider's thread
    return test::saveScreenshot(scene.window(), QStringLiteral("search"), QString::fromLatin1(name));
}

bool opened(const test::WindowScene& scene, const char* name)
{
    QObject* popup = scene.find(QString::fromLatin1(name));
    return popup && popup->property("opened").toBool();
}

} // namespace

void SearchScreenTests::searchBarStates()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    auto scene = setup.window();
    model.setSearchQuery(QStringLiteral("harbour"));
    QTRY_VERIFY(!model.searching());
    QVERIFY(save(*scene, "metadata-bar"));

    model.setSearchQuery(QString());
    model.setSearchMode(QStringLiteral("visual"));
    QTRY_VERIFY(!model.searching());
    QVERIFY(save(*scene, "visual-prepare"));

    VisualProgress progress;
    progress.completed = 37;
    progress.total = 480;
    model.setPreparingVisual(true);
    model.setVisualProgress(progress);
    QVERIFY(save(*scene, "visual-preparing"));

    model.setPreparingVisual(false);
    model.setIndexedVisualFrames(1200);
    model.setSearchError(QStringLiteral("Prepare visual search first to search the contents of your footage."));
    QVERIFY(save(*scene, "visual-searchable-with-error"));
    QCOMPARE(scene->missingSymbols(), QStringList());
}

void SearchScreenTests::filterPopup()
{
    test::WindowSetup setup;
    QVERIFY(setup.start());
    AppModel& model = setup.model();
    SearchFilters filters;
    filters.orientation = "landscape";
    filters.minimumLongEdge = 1920;
    filters.minimumDuration = 10;
    filters.maximumDuration = 5;
    filters.favoritesOnly = true;
    filters.dateFrom = double(QDate(2024, 6, 14).startOfDay().toMSecsSinceEpoch()) / 1000.0;
    model.setFilters(filters);
    auto scene = setup.window();
    scene->click(scene->item(QStringLiteral("filtersButton")));
    QTRY_VERIFY(opened(*scene, "filterPopup"));
    QVERIFY(save(*scene, "filter-popup"));

    scene->click(scene->item(QStringLiteral("datePickerFrom")));
    QObject* calendar = scene->item(QStringLiteral("datePickerFrom"))->property("monthView").value<QObject*>();
    QTRY_VERIFY(calendar->property("opened").toBool());
    QVERIFY(save(*scene, "date-picker"));
    QCOMPARE(scene->missingSymbols(), QStringList());
}

} // namespace quorv

QTEST_MAIN(quorv::SearchScreenTests)
#include "SearchScreenTests.moc"
