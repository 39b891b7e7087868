// The Discover page in the main window (offscreen) over ideas of the real discovery service:
// the cards and their layouts, the category picker, dismissing and restoring, the rows of a
// running or failed load, the card's geometry, texts and actions, and the hover preview of
// its tiles.
#include "DiscoverFootage.h"
#include "OrganisationSupport.h"
#include "WindowSetup.h"

#include "App/Model/DiscoveryPicture.h"
#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/SearchHit.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <set>

namespace quorv {

// Each test builds its own window, brings the Discover page up by navigation or builds a single
// card, then acts through real clicks and pointer moves and compares the items on screen with the
// model. Ideas come either from the service over a library with embeddings or are crafted and
// handed to the model or card. The helpers look items up by object name and, through shownItems,
// keep the visible ones in reading order. Because a load or a change of ideas can replace the
// cards, tests look them up again after such a step. The hover tests share PlayingPage, which must
// have shown its page before its tiles are used.
class DiscoverViewTests : public QObject {
    Q_OBJECT

private slots:
    void cardsFollowTheIdeas();
    void categoryOnlyFilters();
    void dismissedCardLeavesAndComesBack();
    // QtTest pairs this slot with the test by the _data suffix and runs it first; the test body
    // then runs once for each row.
    void runningLoadKeepsThePreviousCards_data();
    void runningLoadKeepsThePreviousCards();
    void unpreparedLibraryOffersPreparation();
    void pageShownWithoutNavigationLoadsNothing();

    void cardGeometry_data();
    void cardGeometry();
    void pictureOfFewOrOddHits_data();
    void pictureOfFewOrOddHits();
    void cardAndTileTexts();
    void tileWithoutStillOpensFromTheStart();
    void savedIdeaOpensAsTheSameShotlist();
    void titlePreviewsTheIdea();

    void restingStartsAPreviewOnThatTileOnly();
    void briefPassStartsNoPlayer();
    void nextTileTakesThePreview();
    void clickEndsThePreviewBeforeOpening();
    void unplayableTileNeverArms_data();
    void unplayableTileNeverArms();
    void leavingThePageEndsThePreview();
    void newSnapshotUnderAPlayingTileEndsThePreview();
};

namespace {

using test::DiscoverWindow;
using test::WindowScene;

// Short enough to keep the tests quick, long enough that a test can look at the state between the
// pointer's arrival and the player's start. briefPassStartsNoPlayer waits twice this time, so the
// two have to change together.
constexpr std::chrono::milliseconds kHoverDelay(200);

// Shows the Discover page by navigation and waits for the load it starts.
bool showDiscover(AppModel& model)
{
    // The spy has to exist before the navigation, or a start signalled from within navigate would
    // go uncounted.
    QSignalSpy discovering(&model, &AppModel::discoveringChanged);
    model.navigate(LibraryPage::Discover);
    // Two changes mean that the load has started and ended. Waiting for discovering to be false
    // alone would succeed before the load had begun. After 60 seconds the wait gives up and
    // returns false.
    return QTest::qWaitFor([&] { return discovering.count() >= 2 && !model.discovering(); }, 60'000);
}

// Drops hidden items and sorts the rest by their top left corner in the scene, first by y and then
// by x. The order is that of the eye, not of the hits: with five hits in layout 2 the lead, hit 0,
// stands at x 453 and comes third, after the grid tiles at 0 and 226.5.
QList<QQuickItem*> shownItems(QList<QQuickItem*> items)
{
    items.removeIf([](QQuickItem* item) { return !WindowScene::shown(item); });
    std::ranges::sort(items, {}, [](QQuickItem* item) {
        const QPointF at = item->mapToScene({0, 0});
        return std::pair(at.y(), at.x());
    });
    return items;
}

// Looks through the scene at each call, so the result is true for that moment. Item pointers kept
// across a change of the ideas may no longer belong to the page.
QList<QQuickItem*> cards(WindowScene& scene)
{
    return shownItems(scene.items(QStringLiteral("discoveryComposition")));
}

// The tiles come in reading order. Tests that need them in hit order ask WindowScene::items
// directly.
QList<QQuickItem*> tiles(QQuickItem* card)
{
    return shownItems(WindowScene::items(card, QStringLiteral("discoveryMoment")));
}

// Gives the first match below the root, or null when there is none, so a caller that goes on to
// use the item relies on it being there.
QQuickItem* within(QQuickItem* root, const char* objectName)
{
    const QList<QQuickItem*> found = WindowScene::items(root, QString::fromLatin1(objectName));
    return found.isEmpty() ? nullptr : found.front();
}

// The idea is copied out of the card's property, so it stays usable after the card itself is gone.
qml::DiscoveryIdea cardIdea(QQuickItem* card)
{
    return card->property("idea").value<qml::DiscoveryIdea>();
}

QStringList cardTitles(WindowScene& scene)
{
    QStringList titles;
    for (QQuickItem* card : cards(scene))
        titles.append(cardIdea(card).title());
    return titles;
}

// The layout number each card was given, in the order of the cards on the page; it says nothing
// about where the tiles actually stand, which cardGeometry checks.
std::vector<int> cardLayouts(WindowScene& scene)
{
    std::vector<int> layouts;
    for (QQuickItem* card : cards(scene))
        layouts.push_back(card->property("layout").toInt());
    return layouts;
}

// The expected side of cardTitles: the same filter as the category picker, worked out here from
// the records. "All" is no category of an idea but lets every idea through.
QStringList titles(const std::vector<DiscoveryIdea>& ideas, const std::string& category = "All")
{
    QStringList titles;
    for (const DiscoveryIdea& idea : ideas)
        if (category == "All" || idea.category == category)
            titles.append(QString::fromStdString(idea.title));
    return titles;
}

// A value of an attached object of the item (Accessible, ToolTip).
QVariant attached(QQuickItem* item, const char* typeName, const char* property)
{
    // An attached object is a QObject child of its item, so it can be found by class name without
    // Qt's private headers. Without such a child the result is an invalid value, which reads as an
    // empty string.
    for (QObject* child : item->children())
        if (child->inherits(typeName))
            return child->property(property);
    return {};
}

QString accessibleName(QQuickItem* item)
{
    return attached(item, "QQuickAccessibleAttached", "name").toString();
}

// A missing item gives an empty text, so a comparison fails with a readable message instead of
// crashing the test run.
QString text(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// Moves the pointer to the item's centre in window coordinates. The item has to lie inside the
// window there, otherwise the move does not reach it.
void pointAt(WindowScene& scene, QQuickItem* item)
{
    QTest::mouseMove(&scene.window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The pointer over the page's header, away from every tile.
void pointAway(WindowScene& scene)
{
    QTest::mouseMove(&scene.window(), QPoint(400, 60));
}

// The tile's own identifier, to be compared with the model's hoverPreviewID to tell which tile
// holds the preview.
QString previewID(QQuickItem* tile)
{
    return tile->property("previewID").toString();
}

// Asks the slot that holds the video whether it is active, which says that the tile has been given
// the video, not that a frame has been drawn.
bool showsVideo(QQuickItem* tile)
{
    return within(tile, "hoverVideoSlot")->property("active").toBool();
}

// The first card of a shown page over the embedded library, with at least two tiles.
struct PlayingPage {
    // Without embeddings the page gets no ideas of its own, so such a test puts in its own and
    // does not call show().
    explicit PlayingPage(bool embedded = true) : window(embedded, kHoverDelay) {}

    // Returns a bool because QVERIFY leaves just the function it stands in; the test itself has to
    // check the result and stop.
    bool show()
    {
        if (!window.start() || !showDiscover(window.model()))
            return false;
        // The pointer starts off the tiles, so the first pointAt of a test is a real entry into
        // its tile.
        pointAway(window.scene());
        const QList<QQuickItem*> shown = cards(window.scene());
        if (shown.isEmpty())
            return false;
        card = shown.front();
        // Collected after the load, since the cards do not exist before it. At least two tiles are
        // needed because some tests move from one to the other or compare them.
        cardTiles = tiles(card);
        return cardTiles.size() >= 2;
    }

    // The window owns the scene; the pointers below merely refer into it. They are null or empty
    // until show() succeeds and go stale once the page's cards are replaced.
    DiscoverWindow window;
    QQuickItem* card = nullptr;
    QList<QQuickItem*> cardTiles;
};

} // namespace

void DiscoverViewTests::cardsFollowTheIdeas()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    // Worked out apart from the page, so the cards are compared with a second source and not with
    // the model's own list.
    const std::vector<DiscoveryIdea> expected = window.expectedIdeas();
    std::set<std::string> categories;
    for (const DiscoveryIdea& idea : expected)
        categories.insert(idea.category);
    // A guard on the footage: with fewer than three ideas the layouts would not all appear, and
    // with one category a filter would have nothing to leave out.
    QVERIFY2(expected.size() >= 3 && categories.size() >= 2, "the crafted embeddings give too few ideas");
    QVERIFY(titles(expected).contains(QStringLiteral("Lines & geometry")));

    QVERIFY(showDiscover(window.model()));

    WindowScene& scene = window.scene();
    QCOMPARE(cardTitles(scene), titles(expected));
    std::vector<int> layouts;
    // Layouts repeat in threes by position: five ideas give 0, 1, 2, 0, 1.
    for (std::size_t index = 0; index < expected.size(); ++index)
        layouts.push_back(int(index % 3));
    QCOMPARE(cardLayouts(scene), layouts);
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Lines & geometry")));
    // Every card has its rule below it, the last one too.
    const QList<QQuickItem*> shownCards = cards(scene);
    // Cards and rules are both sorted from top to bottom, so the same index in both lists means a
    // card and the rule under it.
    const QList<QQuickItem*> rules = shownItems(scene.items(QStringLiteral("ideaRule")));
    QCOMPARE(rules.size(), shownCards.size());
    for (qsizetype index = 0; index < rules.size(); ++index) {
        const double ruleY = rules[index]->mapToScene({0, 0}).y();
        // The rule has to lie between the bottom edge of its card and the top of the next one; the
        // last card has no next one to compare with.
        QVERIFY(ruleY > shownCards[index]->mapToScene({0, shownCards[index]->height()}).y());
        if (index + 1 < shownCards.size())
            QVERIFY(ruleY < shownCards[index + 1]->mapToScene({0, 0}).y());
        QCOMPARE(rules[index]->height(), 1.0);
        QCOMPARE(rules[index]->width(), shownCards[index]->width());
    }
    QVERIFY(!WindowScene::shown(scene.item(QStringLiteral("discoverEmptyState"))));
    QVERIFY(!WindowScene::shown(scene.item(QStringLiteral("loadingRow"))));
    QVERIFY(!WindowScene::shown(scene.item(QStringLiteral("discoveryErrorRow"))));
    QVERIFY(scene.missingSymbols().isEmpty());
}

void DiscoverViewTests::categoryOnlyFilters()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    const std::vector<DiscoveryIdea> expected = model.discoveries();
    // Created after the first load has ended, so any count above zero would be a load caused by
    // the picker.
    QSignalSpy loads(&model, &AppModel::discoveringChanged);
    QQuickItem* picker = scene.item(QStringLiteral("discoverCategory"));
    QCOMPARE(accessibleName(picker), QStringLiteral("Discover category"));
    QVERIFY(picker->width() <= 440);

    scene.click(scene.item(QStringLiteral("category Moments")));
    QCOMPARE(model.discoveryCategory(), QStringLiteral("Moments"));
    QVERIFY(!titles(expected, "Moments").isEmpty());
    QCOMPARE(cardTitles(scene), titles(expected, "Moments"));
    QVERIFY(scene.item(QStringLiteral("category Moments"))->property("checked").toBool());
    QVERIFY(!scene.item(QStringLiteral("category All"))->property("checked").toBool());

    // The picker follows the model too.
    model.setDiscoveryCategory(QStringLiteral("All"));
    QVERIFY(scene.item(QStringLiteral("category All"))->property("checked").toBool());
    QVERIFY(!scene.item(QStringLiteral("category Moments"))->property("checked").toBool());
    QCOMPARE(cardTitles(scene), titles(expected));

    // A category no idea has: the empty state of a prepared library, without its button.
    std::vector<DiscoveryIdea> withoutPlaces = expected;
    // The footage may well yield ideas for Places, so they are taken out to be sure the category
    // is empty while the library stays prepared.
    std::erase_if(withoutPlaces, [](const DiscoveryIdea& idea) { return idea.category == "Places"; });
    model.setDiscoveries(withoutPlaces);
    scene.click(scene.item(QStringLiteral("category Places")));
    QVERIFY(cardTitles(scene).isEmpty());
    QVERIFY(WindowScene::shown(scene.item(QStringLiteral("discoverEmptyState"))));
    QCOMPARE(text(scene.item(QStringLiteral("discoverEmptyMessage"))),
             QStringLiteral("No ideas in this view yet. Try another category, restore dismissed ideas, or add more footage."));
    QVERIFY(!WindowScene::shown(scene.item(QStringLiteral("prepareVisualButton"))));
    // Three changes of category and a replaced list of ideas have passed by now without the
    // service being asked again.
    QCOMPARE(loads.count(), 0);
    QVERIFY(!model.discovering());
}

void DiscoverViewTests::dismissedCardLeavesAndComesBack()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    const QStringList all = cardTitles(scene);
    QVERIFY(all.size() >= 3);

    scene.click(within(cards(scene).front(), "dismissIdeaButton"));

    // The first card is gone and the others keep their order.
    QTRY_COMPARE(cardTitles(scene), all.mid(1));
    // Layouts belong to the position, not to the idea: the card that stood second with layout 1 is
    // now first and takes layout 0, and the one after it goes from 2 to 1.
    QCOMPARE(cardLayouts(scene).front(), 0);
    QCOMPARE(cardLayouts(scene).at(1), 1);

    scene.click(scene.item(QStringLiteral("discoverMenuButton")));
    QQuickItem* restore = nullptr;
    // The item is looked up anew on every try, because it need not exist before the menu opens,
    // and it must have a height before it can be clicked.
    QTRY_VERIFY((restore = scene.item(QStringLiteral("restoreIdeasItem"))) && WindowScene::shown(restore)
                && restore->height() > 0);
    QCOMPARE(text(restore), QStringLiteral("Restore dismissed ideas"));
    // The load can end between two looks, so its start is watched as a signal.
    QSignalSpy loading(&model, &AppModel::discoveringChanged);
    scene.click(restore);

    QTRY_VERIFY_WITH_TIMEOUT(!loading.isEmpty(), 10'000);
    QTRY_VERIFY_WITH_TIMEOUT(!model.discovering(), 60'000);
    // The restored idea returns to its old place at the front and not to the end, so the layouts
    // fall back to what they were as well.
    QCOMPARE(cardTitles(scene), all);
    QCOMPARE(cardLayouts(scene).front(), 0);
}

void DiscoverViewTests::runningLoadKeepsThePreviousCards_data()
{
    // The second row matters for the empty state: it is on screen before the load and has to give
    // way to the loading row, which a page full of cards could not show.
    QTest::addColumn<bool>("emptyCategory");
    QTest::newRow("cards shown") << false;
    QTest::newRow("no idea in the category") << true;
}

// Checked as `discovering` turns true: the bindings have run by then.
void DiscoverViewTests::runningLoadKeepsThePreviousCards()
{
    QFETCH(bool, emptyCategory);
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    if (emptyCategory) {
        std::vector<DiscoveryIdea> withoutPlaces = model.discoveries();
        std::erase_if(withoutPlaces, [](const DiscoveryIdea& idea) { return idea.category == "Places"; });
        model.setDiscoveries(withoutPlaces);
        model.setDiscoveryCategory(QStringLiteral("Places"));
        QVERIFY(WindowScene::shown(scene.item(QStringLiteral("discoverEmptyState"))));
    }
    const QStringList before = cardTitles(scene);
    QQuickItem* refresh = scene.item(QStringLiteral("refreshIdeasButton"));
    QVERIFY(refresh->isEnabled());

    // What the page shows at the moment the load starts. It is gathered inside the signal, since a
    // quick load could be over before the test looks.
    struct Seen {
        bool refreshEnabled = true;
        bool loadingShown = false;
        bool emptyShown = true;
        QStringList titles;
    };
    std::optional<Seen> seen;
    // Just the first start is recorded. The later change, when the load ends, finds discovering
    // false and leaves the record as it is.
    connect(&model, &AppModel::discoveringChanged, this, [&] {
        if (!model.discovering() || seen)
            return;
        seen = Seen{refresh->isEnabled(), WindowScene::shown(scene.item(QStringLiteral("loadingRow"))),
                    WindowScene::shown(scene.item(QStringLiteral("discoverEmptyState"))), cardTitles(scene)};
    });

    scene.click(refresh);

    // Checked without waiting: the load has to start within the click itself.
    QVERIFY(seen);
    QVERIFY(!seen->refreshEnabled);
    QVERIFY(seen->loadingShown);
    QVERIFY(!seen->emptyShown);
    // The old cards stay while the load runs. In the row with the empty category both lists are
    // empty.
    QCOMPARE(seen->titles, before);
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Looking through your library…")));
    QTRY_VERIFY_WITH_TIMEOUT(!model.discovering(), 60'000);
    QVERIFY(refresh->isEnabled());
    QVERIFY(!WindowScene::shown(scene.item(QStringLiteral("loadingRow"))));
}

void DiscoverViewTests::unpreparedLibraryOffersPreparation()
{
    DiscoverWindow window(false);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    QQuickItem* error = scene.item(QStringLiteral("discoveryErrorRow"));
    QQuickItem* empty = scene.item(QStringLiteral("discoverEmptyState"));
    QQuickItem* prepare = scene.item(QStringLiteral("prepareVisualButton"));
    QVERIFY(WindowScene::shown(error));
    QCOMPARE(text(error), QStringLiteral("Prepare visual search first to search the contents of your footage."));
    QVERIFY(WindowScene::shown(empty));
    // Both are shown together, the reason above the offer to prepare.
    QVERIFY(error->mapToScene({0, 0}).y() < empty->mapToScene({0, 0}).y());
    QCOMPARE(text(scene.item(QStringLiteral("discoverEmptyMessage"))),
             QStringLiteral("Prepare visual search to find related moments among your cached frames."));
    QVERIFY(WindowScene::shown(prepare));
    QCOMPARE(text(prepare), QStringLiteral("Prepare visual search"));
    QVERIFY(prepare->isEnabled());

    bool loadStarted = false;
    bool errorClearedByTheLoad = false;
    // Remembers that a load has begun at any time since, so a load that starts and ends between
    // two looks is still seen.
    connect(&model, &AppModel::discoveringChanged, this, [&] { loadStarted = loadStarted || model.discovering(); });
    connect(&model, &AppModel::discoveryErrorChanged, this, [&] {
        // Set anew at each change of the error, so the last change counts: the error must go away
        // while a load is running and take its row off the page with it.
        errorClearedByTheLoad = model.discovering() && !WindowScene::shown(error);
    });
    scene.click(prepare);

    QTRY_VERIFY(model.preparingVisual());
    QCOMPARE(text(prepare), QStringLiteral("Preparing visual search…"));
    QVERIFY(!prepare->isEnabled());
    // The preparation is still running here, and loading now would search a library that is not
    // ready.
    QVERIFY(!loadStarted);
    // The page loads the ideas once the preparation has ended.
    QTRY_VERIFY_WITH_TIMEOUT(loadStarted, 120'000);
    QVERIFY(!model.preparingVisual());
    QVERIFY(errorClearedByTheLoad);
    QTRY_VERIFY_WITH_TIMEOUT(!model.discovering(), 60'000);
    QCOMPARE(model.discoveryError(), std::nullopt);
}

// Showing the page is not a reason to load: only navigation is, and a preparation that ends.
void DiscoverViewTests::pageShownWithoutNavigationLoadsNothing()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QSignalSpy loads(&model, &AppModel::discoveringChanged);

    // Sets the page directly, where showDiscover uses navigate, which also starts a load.
    model.setPage(LibraryPage::Discover);
    QTRY_VERIFY(window.scene().item(QStringLiteral("discoverView")));
    // Gives the model time to finish its pending work, so a load that began late would still be
    // counted below.
    QVERIFY(test::settle(model));

    QCOMPARE(loads.count(), 0);
    // This library does have embeddings; the page is empty because no load has brought its ideas.
    QVERIFY(WindowScene::shown(window.scene().item(QStringLiteral("discoverEmptyState"))));
}

// The grid's second column begins at 453 + 220.5 + 6 = 679.5 and a tile is (316 − 6) / 2 = 155
// high. With three hits the grid has a single row, centred beside the lead: (316 − 155) / 2 =
// 80.5.
void DiscoverViewTests::cardGeometry_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("hitCount");
    QTest::addColumn<QList<QRectF>>("expected");
    // 900 wide: the lead takes (900 − 6) / 2 = 447, each grid column (447 − 6) / 2.
    QTest::newRow("three hits, lead on the left")
        << 0 << 3
        << QList<QRectF>{{0, 0, 447, 316}, {453, 80.5, 220.5, 155}, {679.5, 80.5, 220.5, 155}};
    // The lead is still hit 0 and so comes first in the list, though it stands on the right. The
    // four other hits fill two rows, the second beginning at 155 + 6 = 161.
    QTest::newRow("five hits, grid on the left")
        << 2 << 5
        << QList<QRectF>{{453, 0, 447, 316},
                         {0, 0, 220.5, 155},
                         {226.5, 0, 220.5, 155},
                         {0, 161, 220.5, 155},
                         {226.5, 161, 220.5, 155}};
    // The strip has narrower gaps of 4: five tiles share 900 − 4 × 4 = 884, which is 176.8 each,
    // and each one starts 180.8 after the last.
    QTest::newRow("five hits, strip")
        << 1 << 5
        << QList<QRectF>{{0, 0, 176.8, 225},
                         {180.8, 0, 176.8, 225},
                         {361.6, 0, 176.8, 225},
                         {542.4, 0, 176.8, 225},
                         {723.2, 0, 176.8, 225}};
}

void DiscoverViewTests::cardGeometry()
{
    QFETCH(int, layout);
    QFETCH(int, hitCount);
    QFETCH(QList<QRectF>, expected);
    DiscoverWindow window(false);
    QVERIFY(window.start());
    const std::vector<std::pair<std::string, int>> clips = {
        {"harbour.mov", 2}, {"market.mp4", 2}, {"street.mp4", 2}, {"trees.mp4", 2}, {"beach/sunset.mov", 2}};
    // Takes the first hitCount clips, so the row with three hits uses harbour, market and street.
    const DiscoveryIdea idea = window.idea("Crafted", "Places", {clips.begin(), clips.begin() + hitCount});

    // The card is built alone at a fixed width of 900, which keeps the expected numbers free of
    // the page's margins and the window's size.
    QQuickItem* card = window.scene().create(
        "DiscoveryComposition { width: 900 }",
        {{QStringLiteral("model"), QVariant::fromValue(&window.model())},
         {QStringLiteral("idea"), QVariant::fromValue(qml::DiscoveryIdea(idea))},
         {QStringLiteral("layout"), layout}});
    QVERIFY(card);

    const QList<QQuickItem*> cardTiles = WindowScene::items(card, QStringLiteral("discoveryMoment"));
    QCOMPARE(cardTiles.size(), hitCount);
    QQuickItem* picture = within(card, "discoveryPicture");
    for (int index = 0; index < hitCount; ++index) {
        // Tiles stand in hit order.
        QQuickItem* tile = cardTiles[index];
        QCOMPARE(tile->property("hit").value<qml::SearchHit>().id(), QString::fromStdString(idea.hits[index].id()));
        // Measured against the picture and not the card, so the texts around the picture do not
        // move the numbers. Widths such as 176.8 have no exact binary form, hence the tolerance
        // below.
        const QRectF frame = tile->mapRectToItem(picture, QRectF(0, 0, tile->width(), tile->height()));
        QVERIFY2(std::abs(frame.x() - expected[index].x()) < 0.01 && std::abs(frame.y() - expected[index].y()) < 0.01
                     && std::abs(frame.width() - expected[index].width()) < 0.01
                     && std::abs(frame.height() - expected[index].height()) < 0.01,
                 qPrintable(QStringLiteral("tile %1 at %2,%3 %4×%5")
                                .arg(index)
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    }
    QCOMPARE(picture->height(), layout == 1 ? 225.0 : 316.0);
}

void DiscoverViewTests::pictureOfFewOrOddHits_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("hitCount");
    QTest::addColumn<double>("height");
    QTest::addColumn<QList<QRectF>>("expected");
    // The two empty cases differ: a lead with grid takes no room at all, while a strip keeps its
    // 225.
    QTest::newRow("lead and grid without hits: no picture") << 0 << 0 << 0.0 << QList<QRectF>{};
    QTest::newRow("strip without hits keeps its height") << 1 << 0 << 225.0 << QList<QRectF>{};
    // The lead does not widen to fill the space the missing grid leaves: it keeps its 447 and its
    // place on the right.
    QTest::newRow("one hit: the lead beside an empty grid") << 2 << 1 << 316.0 << QList<QRectF>{{453, 0, 447, 316}};
    // Three hits remain for a grid of two columns, which makes two rows. These fill the whole
    // height, 155 + 6 + 155 = 316, so the grid starts at 0 and the last place stays free.
    QTest::newRow("four hits: the last grid row half full")
        << 0 << 4 << 316.0
        << QList<QRectF>{{0, 0, 447, 316}, {453, 0, 220.5, 155}, {679.5, 0, 220.5, 155}, {453, 161, 220.5, 155}};
}

void DiscoverViewTests::pictureOfFewOrOddHits()
{
    QFETCH(int, layout);
    QFETCH(int, hitCount);
    QFETCH(double, height);
    QFETCH(QList<QRectF>, expected);
    // The layout is plain arithmetic on layout, count and width, so these cases need no window.
    // cardGeometry checks that the card really places its tiles this way.
    const DiscoveryPicture picture = DiscoveryPicture::lay(layout, hitCount, 900);
    QCOMPARE(picture.height, height);
    QCOMPARE(QList<QRectF>(picture.tiles.begin(), picture.tiles.end()), expected);
}

void DiscoverViewTests::cardAndTileTexts()
{
    DiscoverWindow window(false);
    QVERIFY(window.start());
    WindowScene& scene = window.scene();
    // Stills at index 2 are about 1.3 s into the 8 s clips: 3 s follow each.
    const DiscoveryIdea five = window.idea("Five", "Places",
                                           {{"harbour.mov", 2}, {"market.mp4", 2}, {"street.mp4", 2},
                                            {"trees.mp4", 2}, {"beach/sunset.mov", 2}});
    DiscoveryIdea moments = window.idea("Moments of the day", "Moments", {{"beach/sunset.mov", 4}, {"harbour.mov", -1}});
    // The caption takes its time from this field, so 12.4 must appear as 0:12.40. The hit made
    // with −1 has no still: it reads 0:00.00 and shows the clip's cover.
    moments.hits[0].frame->actual = 12.4;
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(&window.model())},
                                 {QStringLiteral("layout"), 1}};

    QVariantMap withFive = properties;
    withFive.insert(QStringLiteral("idea"), QVariant::fromValue(qml::DiscoveryIdea(five)));
    QQuickItem* fiveCard = scene.create("DiscoveryComposition { width: 900 }", withFive);
    QVERIFY(fiveCard);
    // Five shots of 3 seconds each add up to 15.
    QCOMPARE(text(within(fiveCard, "ideaSize")), QStringLiteral("5 shots · ~0:15"));
    QCOMPARE(text(within(fiveCard, "ideaTitle")), QStringLiteral("Five"));
    QCOMPARE(attached(within(fiveCard, "ideaTitleButton"), "QQuickToolTipAttached", "text").toString(),
             QStringLiteral("Preview Five"));
    QCOMPARE(text(within(fiveCard, "saveIdeaButton")), QStringLiteral("Save idea"));
    QCOMPARE(text(within(fiveCard, "openAsShotlistButton")), QStringLiteral("Open as shotlist →"));
    QCOMPARE(text(within(fiveCard, "dismissIdeaButton")), QStringLiteral("Dismiss"));

    QVariantMap withMoments = properties;
    withMoments.insert(QStringLiteral("idea"), QVariant::fromValue(qml::DiscoveryIdea(moments)));
    // Placed further down, so that both cards can stand in the scene at once.
    QQuickItem* momentsCard = scene.create("DiscoveryComposition { width: 900; y: 450 }", withMoments);
    QVERIFY(momentsCard);
    const QList<QQuickItem*> momentTiles = WindowScene::items(momentsCard, QStringLiteral("discoveryMoment"));
    QCOMPARE(momentTiles.size(), 2);
    const QString storage = QString::fromStdString(window.storage().string());
    struct Expected {
        QString caption;
        QString accessible;
        QString tooltip;
        QString picture;
    };
    const Expected expected[] = {
        {QStringLiteral("sunset · 0:12.40"), QStringLiteral("Open sunset, 0:12.40"),
         QStringLiteral("Open sunset at this moment"), QString::fromStdString(moments.hits[0].frame->path)},
        {QStringLiteral("harbour · 0:00.00"), QStringLiteral("Open harbour, 0:00.00"),
         QStringLiteral("Open harbour at this moment"), QString::fromStdString(*moments.hits[1].clip.coverPath)},
    };
    for (int index = 0; index < 2; ++index) {
        QQuickItem* tile = momentTiles[index];
        QCOMPARE(text(within(tile, "momentCaption")), expected[index].caption);
        QCOMPARE(accessibleName(tile), expected[index].accessible);
        QCOMPARE(attached(tile, "QQuickToolTipAttached", "text").toString(), expected[index].tooltip);
        // The records hold paths relative to the storage folder; the tile has to turn them into
        // full file URLs.
        QCOMPARE(tile->property("values").toMap().value(QStringLiteral("pictureURL")).toUrl(),
                 QUrl::fromLocalFile(storage + QLatin1Char('/') + expected[index].picture));
    }
    // Each tile has an identifier of its own, also for one clip shown twice.
    QVERIFY(previewID(momentTiles[0]) != previewID(WindowScene::items(fiveCard, QStringLiteral("discoveryMoment"))[4]));
    QVERIFY(scene.missingSymbols().isEmpty());
}

void DiscoverViewTests::tileWithoutStillOpensFromTheStart()
{
    DiscoverWindow window(false);
    QVERIFY(window.start());
    AppModel& model = window.model();
    const DiscoveryIdea idea = window.idea("Covers", "Places", {{"harbour.mov", -1}, {"market.mp4", 3}});
    QQuickItem* card = window.scene().create(
        "DiscoveryComposition { width: 900 }",
        {{QStringLiteral("model"), QVariant::fromValue(&model)},
         {QStringLiteral("idea"), QVariant::fromValue(qml::DiscoveryIdea(idea))},
         {QStringLiteral("layout"), 0}});
    QVERIFY(card);
    QSignalSpy positions(&model, &AppModel::positionChanged);

    // The first tile in hit order, the one whose hit carries no still.
    window.scene().click(WindowScene::items(card, QStringLiteral("discoveryMoment")).front());

    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(idea.hits[0].id()));
    QVERIFY(test::settle(model));
    QVERIFY(model.playWhenReady());
    // With no still there is no frame to select and no moment to jump to, so the clip plays from
    // 0.
    QCOMPARE(model.selectedFrameID(), std::nullopt);
    QCOMPARE(model.position(), 0.0);
}

void DiscoverViewTests::savedIdeaOpensAsTheSameShotlist()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    // Kept before saving, to be compared with the title of the new shotlist.
    const QString title = cardIdea(cards(scene).front()).title();

    scene.click(within(cards(scene).front(), "saveIdeaButton"));

    // The card is looked up again on each try, so the check holds whether saving updates the card
    // or replaces it.
    QTRY_COMPARE(text(within(cards(scene).front(), "saveIdeaButton")), QStringLiteral("Saved"));
    QVERIFY(!within(cards(scene).front(), "saveIdeaButton")->isEnabled());
    QTRY_COMPARE(model.shotlists().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(model.shotlists().front().title), title);
    const std::string saved = model.shotlists().front().id;
    // The idea on the card now carries the identifier of its shotlist, which is how opening can
    // find it again.
    QCOMPARE(cardIdea(cards(scene).front()).savedShotlistID().toString(), QString::fromStdString(saved));

    scene.click(within(cards(scene).front(), "openAsShotlistButton"));

    QTRY_COMPARE(model.page(), LibraryPage::Shotlists);
    QTRY_COMPARE(model.selectedShotlistID(), QString::fromStdString(saved));
    QCOMPARE(model.selectedShotID(), std::nullopt);
    QVERIFY(test::settle(model));
    // Still one shotlist: opening an idea that has been saved goes to the saved one and does not
    // make a second.
    QCOMPARE(model.shotlists().size(), std::size_t(1));
    QVERIFY(!scene.item(QStringLiteral("discoverView")));
}

// The sequence sheet shows the model's sequence; here the model's state is checked.
void DiscoverViewTests::titlePreviewsTheIdea()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    const qml::DiscoveryIdea idea = cardIdea(cards(window.scene()).front());
    // Copied before the click, so the expected label does not depend on what the page does
    // afterwards.
    const SearchHit first = idea.record().hits.front();

    window.scene().click(within(cards(window.scene()).front(), "ideaTitleButton"));

    QTRY_VERIFY(model.showSequence());
    // The sequence starts with the first hit: an idea of five hits whose first clip is harbour
    // gives "1 / 5 · harbour".
    QTRY_COMPARE(model.sequenceLabel(), QStringLiteral("1 / %1 · %2")
                                            .arg(idea.record().hits.size())
                                            .arg(QString::fromStdString(first.clip.name())));
}

void DiscoverViewTests::restingStartsAPreviewOnThatTileOnly()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    QQuickItem* tile = page.cardTiles[1];

    pointAt(page.window.scene(), tile);

    // The model knows the tile at once, but the player comes after the hover delay. These two
    // lines look at the time in between and so must not wait.
    QCOMPARE(model.hoverPreviewID(), previewID(tile));
    QVERIFY(!model.hoverPreviewPlayer());
    QTRY_VERIFY(model.hoverPreviewPlayer());
    QVERIFY(model.hoverPreviewPlayer()->mediaPlayer()->audioOutput()->isMuted());
    for (QQuickItem* other : tiles(page.card))
        QCOMPARE(showsVideo(other), other == tile);
    // Searched in the whole scene and not just this card: the tiles at rest hold no video item at
    // all.
    const QList<QQuickItem*> outputs = page.window.scene().items(QStringLiteral("hoverVideoPlayer"));
    QCOMPARE(outputs.size(), 1);
    // The player has to draw into that very item, otherwise the tile would be active and stay
    // without a picture.
    QCOMPARE(model.hoverPreviewPlayer()->mediaPlayer()->videoOutput(), static_cast<QObject*>(outputs.front()));
    QCOMPARE(outputs.front()->property("fillMode").toInt(), 2); // VideoOutput.PreserveAspectCrop
}

void DiscoverViewTests::briefPassStartsNoPlayer()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    QSignalSpy players(&model, &AppModel::hoverPreviewPlayerChanged);

    pointAt(page.window.scene(), page.cardTiles[0]);
    QCOMPARE(model.hoverPreviewID(), previewID(page.cardTiles[0]));
    pointAway(page.window.scene());
    // Leaving clears the identifier at once, with no wait for the delay to run out.
    QCOMPARE(model.hoverPreviewID(), std::nullopt);

    // Twice the hover delay: a preview that was not stopped would have its player by now.
    QTest::qWait(400);
    QVERIFY(!model.hoverPreviewPlayer());
    // The spy also rules out a player that came and went during the wait.
    QCOMPARE(players.count(), 0);
}

void DiscoverViewTests::nextTileTakesThePreview()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    QQuickItem* first = page.cardTiles[0];
    QQuickItem* second = page.cardTiles[1];

    pointAt(page.window.scene(), first);
    // No wait between the two moves, so the second tile is reached while the first one's delay
    // should still be running.
    pointAt(page.window.scene(), second);

    QCOMPARE(model.hoverPreviewID(), previewID(second));
    QTRY_VERIFY(model.hoverPreviewPlayer());
    // Checked again once the player exists: the delay of the first tile must not have brought the
    // preview back to it.
    QCOMPARE(model.hoverPreviewID(), previewID(second));
    QVERIFY(showsVideo(second));
    QVERIFY(!showsVideo(first));
}

void DiscoverViewTests::clickEndsThePreviewBeforeOpening()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    QQuickItem* tile = page.cardTiles[0];
    // Copied before the click, because opening a clip may take the tile away.
    const qml::SearchHit hit = tile->property("hit").value<qml::SearchHit>();
    pointAt(page.window.scene(), tile);
    QTRY_VERIFY(model.hoverPreviewPlayer());
    // Both signals write into one list, which shows their order. Each handler notes just the
    // change that matters: the player going away and a clip being selected.
    QStringList order;
    connect(&model, &AppModel::hoverPreviewPlayerChanged, this, [&] {
        if (!model.hoverPreviewPlayer())
            order.append(QStringLiteral("preview ended"));
    });
    connect(&model, &AppModel::selectedClipIDChanged, this, [&] {
        if (model.selectedClipID())
            order.append(QStringLiteral("clip opened"));
    });

    page.window.scene().click(tile);

    QTRY_COMPARE(model.selectedClipID(), hit.id());
    QCOMPARE(order, (QStringList{QStringLiteral("preview ended"), QStringLiteral("clip opened")}));
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
    QVERIFY(test::settle(model));
    // Opening a tile selects its own frame and goes to that frame's exact time, in contrast to a
    // tile without a still.
    QCOMPARE(model.selectedFrameID(), QString::fromStdString(hit.record().frame->id));
    QCOMPARE(model.position(), hit.record().frame->actual);
    QVERIFY(model.playWhenReady());
}

void DiscoverViewTests::unplayableTileNeverArms_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("pending") << "pending";
    QTest::newRow("failed") << "failed";
    QTest::newRow("missing") << "missing";
}

void DiscoverViewTests::unplayableTileNeverArms()
{
    QFETCH(QString, status);
    PlayingPage page(false);
    // PlayingPage::show() is left out because it asks for cards, and this library yields none of
    // its own.
    QVERIFY(page.window.start());
    AppModel& model = page.window.model();
    QVERIFY(showDiscover(model));
    DiscoveryIdea idea = page.window.idea("Not ready", "Places", {{"harbour.mov", 2}, {"market.mp4", 2}, {"street.mp4", 2}});
    // The status is changed in the record alone; the footage itself is there and could play, so
    // the tile has to go by the status.
    idea.hits[0].clip.status = status.toStdString();
    model.setDiscoveries({idea});
    QTRY_COMPARE(cards(page.window.scene()).size(), 1);
    // The card is the first and so has layout 0. With three hits the lead stands at y 0 and the
    // others at 80.5, so the front tile is hit 0, the one with the changed status.
    QQuickItem* tile = tiles(cards(page.window.scene()).front()).front();
    QSignalSpy ids(&model, &AppModel::hoverPreviewIDChanged);

    pointAt(page.window.scene(), tile);

    QCOMPARE(model.hoverPreviewID(), std::nullopt);
    // The identifier was not set even for a moment, so no delay has begun that could later start a
    // player.
    QCOMPARE(ids.count(), 0);
    // A clip that cannot play still opens on a click; it is the preview alone that is withheld.
    page.window.scene().click(tile);
    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(idea.hits[0].id()));
    QVERIFY(!model.hoverPreviewPlayer());
}

void DiscoverViewTests::leavingThePageEndsThePreview()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    pointAt(page.window.scene(), page.cardTiles[0]);
    QTRY_VERIFY(model.hoverPreviewPlayer());
    const std::string other = test::discoverFootage().clipID("street.mp4");

    // The page is left by a link while the pointer stays where it is, so it is not the pointer's
    // leaving that ends the preview.
    model.openURL(QStringLiteral("quorvane://clip/%1?t=1").arg(QString::fromStdString(other)));

    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(other));
    // The view itself must be gone, and the preview with it, so that no player goes on running
    // behind another page.
    QTRY_VERIFY(!page.window.scene().item(QStringLiteral("discoverView")));
    QVERIFY(!model.hoverPreviewPlayer());
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
}

void DiscoverViewTests::newSnapshotUnderAPlayingTileEndsThePreview()
{
    PlayingPage page;
    QVERIFY(page.show());
    AppModel& model = page.window.model();
    pointAt(page.window.scene(), page.cardTiles[0]);
    QTRY_VERIFY(model.hoverPreviewPlayer());

    // The edit is empty: the arrival of a snapshot, and not a difference in it, is what clears the
    // ideas.
    model.receive(test::edited(model, [](LibrarySnapshot&) {}), test::runProgress(true));

    // Checked without waiting. From here on page.card and page.cardTiles must not be used.
    QVERIFY(cards(page.window.scene()).isEmpty());
    QVERIFY(!model.hoverPreviewPlayer());
    QCOMPARE(model.hoverPreviewID(), std::nullopt);
}

} // namespace quorv

// Creates the application and runs the test slots in the order of their declaration. The class is
// declared in a source file, so the output of moc has to be included after it.
QTEST_MAIN(quorv::DiscoverViewTests)
#include "DiscoverViewTests.moc"
