// The archive's search over a prepared library (offscreen): the debounce, the page size
// sent, the filters merged from the sidebar, the shelf's heading and subtitle, failures and
// late results. Every search reaches the real retrieval service; a seam in front of it
// records what was asked and can hold a search.
#include "Gate.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "TestSupport/TempDir.h"

#include <QtTest>
#include <sqlite3.h>

#include <mutex>

namespace quorv {

// Each test, and each table row, gets its own library copy, log and model. The usual course is:
// settle the start-up, change the model's search state, wait until `searching` is false, then
// compare the logged requests and the published results.
class SearchStateTests : public QObject {
    Q_OBJECT

private slots:
    void typingAWordRunsOneSearch();
    // A slot ending in _data fills a table for the slot of the same name, which Qt Test then runs
    // once per row.
    void pageSizeSent_data();
    void pageSizeSent();
    void sidebarSelectionMergesOnlyWithoutText_data();
    void sidebarSelectionMergesOnlyWithoutText();
    void headingAndSubtitle_data();
    void headingAndSubtitle();
    void visualSearchBeforeEmbeddingsFails();
    void supersededSearchChangesNothing();
};

namespace {

// The requests that reached the seam, in arrival order.
class SearchLog {
public:
    // Called on the thread that runs the search while the test's thread may be reading, hence the
    // lock.
    void record(const SearchRequest& request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // Leaves the log empty, so each call returns only the requests that arrived since the one
    // before.
    std::vector<SearchRequest> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(requests_, {});
    }

private:
    std::mutex mutex_;
    std::vector<SearchRequest> requests_;
};

// The log is captured by reference and must be declared before the fixture that uses these
// options. A model folder is given, so that a visual search can fail only for want of embeddings
// and not for want of the encoder. The debounce is left to the test: long to prove that typing is
// folded together, short elsewhere.
AppModelOptions searchOptions(const std::filesystem::path& storage, SearchLog& log, std::chrono::milliseconds debounce)
{
    AppModelOptions options = test::modelOptions(storage, {}, test::LibraryCopy::modelFolder());
    options.searchDebounce = debounce;
    options.searchStarting = [&log](const SearchRequest& request, std::stop_token) { log.record(request); };
    return options;
}

// Waits for the start-up and its first search, then forgets what was asked so far.
bool settle(test::ModelFixture& fixture, SearchLog& log)
{
    // The start-up itself leads to a search, so waiting for the start-up alone would let that
    // request arrive later, in the middle of the test's own. On a timeout the log is left as it is
    // and the caller's QVERIFY fails.
    if (!fixture.waitForStartup() || !QTest::qWaitFor([&] { return !fixture.model().searching(); }, 10'000))
        return false;
    log.take();
    return true;
}

// An empty rootID leaves the source unset, while the codec is set in every case.
SearchFilters panel(std::optional<std::string> rootID, std::string codec)
{
    SearchFilters filters;
    filters.rootID = std::move(rootID);
    filters.codec = std::move(codec);
    return filters;
}

// Records the folder "folder" of the library's source (the generated library's scan records
// none) before the model opens the catalogue, so that every snapshot the model reads, the
// start-up's late reloads included, has its row. Returns the row's id.
std::string recordFolderRow(const test::LibraryCopy& library)
{
    sqlite3* db = nullptr;
    std::string rootID;
    if (sqlite3_open((library.storage() / "catalogue.sqlite").c_str(), &db) == SQLITE_OK) {
        // Adds one row per source, with an id made of the source's id and ":folder": the source
        // "R" gets "R:folder". headingAndSubtitle builds the same id by hand, so the two must stay
        // in step.
        sqlite3_exec(db,
                     "INSERT INTO directories(id, rootID, relativePath, name) "
                     "SELECT id || ':folder', id, 'folder', 'folder' FROM roots",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(
            db, "SELECT rootID FROM directories WHERE relativePath='folder'",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0];
                // Zero tells SQLite to go on; another value would abort the query.
                return 0;
            },
            &rootID, nullptr);
    }
    // Runs after a failed open too, since SQLite normally hands out a handle that needs closing
    // even then.
    sqlite3_close(db);
    return rootID + ":folder";
}

// Keeps the order in which the model shows the clips.
std::vector<std::string> clipPaths(const AppModel& model)
{
    std::vector<std::string> paths;
    for (const Clip& clip : model.visibleClips())
        paths.push_back(clip.relativePath);
    return paths;
}

} // namespace

void SearchStateTests::typingAWordRunsOneSearch()
{
    test::LibraryCopy library;
    SearchLog log;
    // The word is typed in five steps about 10 ms apart, far inside a debounce of 1000 ms, so "b",
    // "be", "bea" and "beac" must never be sent.
    test::ModelFixture fixture(searchOptions(library.storage(), log, std::chrono::milliseconds(1000)));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));

    const QString word = QStringLiteral("beach");
    for (qsizetype length = 1; length <= word.size(); ++length) {
        model.setSearchQuery(word.left(length));
        // The model counts as searching from the keystroke on, while the debounce is still running
        // and nothing has been sent. That is what lets the tests wait on `searching` alone.
        QVERIFY(model.searching());
        QTest::qWait(10);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);

    const std::vector<SearchRequest> sent = log.take();
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].query, std::string("beach"));
    // No clip matches the word, but the heading still changes, because it follows the text and not
    // the number of hits.
    QCOMPARE(model.searchTotal(), qint64(0));
    QCOMPARE(model.title(), QStringLiteral("Search results"));
}

// The first page holds 20 results for a visual search with text and 100 otherwise. Loading more
// adds 20 in visual mode and 100 in metadata mode, so visual mode without text goes from 100 to
// 120. Blank text counts as text here. A filter change or a clear goes back to 100, even in visual
// mode with text, while a change of sort keeps the 40 already reached.
void SearchStateTests::pageSizeSent_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("limit");

    QTest::newRow("metadata listing") << "metadata" << "" << "" << 100;
    QTest::newRow("visual text") << "visual" << "beach" << "" << 20;
    QTest::newRow("visual blank text") << "visual" << "  " << "" << 20;
    QTest::newRow("visual listing") << "visual" << "" << "" << 100;
    QTest::newRow("visual more") << "visual" << "beach" << "more" << 40;
    QTest::newRow("metadata more") << "metadata" << "beach" << "more" << 200;
    QTest::newRow("visual more without text") << "visual" << "" << "more" << 120;
    QTest::newRow("more up to the cap") << "metadata" << "" << "more until the cap" << 10'000;
    QTest::newRow("visual cap") << "visual" << "beach" << "more until the cap" << 10'000;
    QTest::newRow("filter in visual mode") << "visual" << "beach" << "more, then a filter" << 100;
    QTest::newRow("sort keeps the size") << "visual" << "beach" << "more, then sort" << 40;
    QTest::newRow("clear") << "visual" << "beach" << "more, then clear" << 100;
}

void SearchStateTests::pageSizeSent()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(int, limit);
    test::LibraryCopy library;
    SearchLog log;
    test::ModelFixture fixture(searchOptions(library.storage(), log, std::chrono::milliseconds(50)));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));

    model.setSearchMode(mode);
    model.setSearchQuery(text);
    // Every action that begins with "more" shares this first call, so the cap rows make 601 calls
    // in all. The visual row climbs from 20 in steps of 20 and reaches 10,000 after 499 of them;
    // the others show that the size stays there.
    if (action.startsWith(QStringLiteral("more")))
        model.loadMore();
    if (action == QStringLiteral("more until the cap"))
        for (int i = 0; i < 600; ++i)
            model.loadMore();
    if (action.endsWith(QStringLiteral("a filter")))
        model.setFilters(panel(std::nullopt, "h264"));
    if (action.endsWith(QStringLiteral("sort")))
        model.setSortNewest(true);
    if (action.endsWith(QStringLiteral("clear")))
        model.clearSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);

    const std::vector<SearchRequest> sent = log.take();
    // The calls above never return to the event loop in between, and they must end in a single
    // request that carries the final state.
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].limit, std::int64_t(limit));
    QCOMPARE(model.displayLimit(), limit);
    QCOMPARE(sent[0].visual, mode == QStringLiteral("visual"));
}

// Text of nothing but white space counts as no text for the merge, although pageSizeSent and
// headingAndSubtitle treat it as text. One letter is enough to search past the sidebar. The
// needs-attention rows exist because that selection applies with and without text.
void SearchStateTests::sidebarSelectionMergesOnlyWithoutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("issues");
    QTest::addColumn<bool>("merged");

    QTest::newRow("no text") << "" << false << true;
    QTest::newRow("blank text") << "  \n" << false << true;
    QTest::newRow("one letter") << "a" << false << false;
    QTest::newRow("needs attention, no text") << "" << true << true;
    QTest::newRow("needs attention with text") << "a" << true << false;
}

void SearchStateTests::sidebarSelectionMergesOnlyWithoutText()
{
    QFETCH(QString, text);
    QFETCH(bool, issues);
    QFETCH(bool, merged);
    test::LibraryCopy library;
    const std::string directoryID = recordFolderRow(library);
    SearchLog log;
    test::ModelFixture fixture(searchOptions(library.storage(), log, std::chrono::milliseconds(20)));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));
    const LibraryRoot root = model.snapshot().snapshot().roots.at(0);

    // The filter panel names another source and a codec; the sidebar selects a folder.
    model.setFilters(panel("another source", "h264"));
    model.selectLibrary(std::optional(QString::fromStdString(root.id)), std::optional(QString::fromStdString(directoryID)), issues);
    model.setSelectedCollectionID(QStringLiteral("a collection"));
    model.setFavoritesOnly(true);
    model.setSearchQuery(text);

    SearchFilters expected = panel("another source", "h264");
    // When merged, the sidebar's source replaces the panel's, while the panel's codec, which the
    // sidebar does not set, stays. When not merged, the panel's filters go out untouched.
    if (merged) {
        expected.rootID = root.id;
        expected.directory = "folder";
        expected.collectionID = "a collection";
        expected.favoritesOnly = true;
    }
    if (issues)
        expected.status = "issues";
    QCOMPARE(model.effectiveFilters(), expected);
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);
    std::vector<SearchRequest> sent = log.take();
    QVERIFY(!sent.empty());
    // Only the last request is compared: the changes above may have been sent in more than one
    // search, and the last one has to carry the complete state.
    QCOMPARE(sent.back().filters, expected);

    // Clearing empties the text and the panel, never the sidebar.
    model.clearSearch();
    QCOMPARE(model.searchQuery(), QString());
    QCOMPARE(model.filters(), SearchFilters{});
    QCOMPARE(model.selectedDirectoryID(), QString::fromStdString(directoryID));
    QCOMPARE(model.favoritesOnly(), true);
    // The collection, the favourites and the needs-attention choice are undone one by one, which
    // leaves only the folder selected. Of the library's three clips just folder/c.mp4 lies in it,
    // so the total is 1 and the total duration equals that clip's own.
    model.setSelectedCollectionID(std::nullopt);
    model.setFavoritesOnly(false);
    model.setShowOnlyIssues(false);
    model.setSortNewest(false); // searches again
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);
    QCOMPARE(clipPaths(model), std::vector<std::string>{"folder/c.mp4"});
    QCOMPARE(model.searchTotal(), qint64(1));
    QCOMPARE(model.totalDuration(), model.visibleClips().at(0).duration);
    QVERIFY(model.matchedFrames().empty());
}

// The clip count is written without a singular ("1 clips"), while the folder count has one. The
// visual row reads "0 of 0" because nothing has been embedded and the search fails.
void SearchStateTests::headingAndSubtitle_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    const QString dot = QStringLiteral(" \u00B7 ");
    QTest::newRow("archive") << "" << "The Archive" << "3 clips" + dot + "1 connected folder";
    QTest::newRow("blank text") << "blank text" << "Search results" << "3 clips" + dot + "1 connected folder";
    QTest::newRow("visual text") << "visual text" << "Visual results"
                                 << "0 of 0 clips" + dot + "ranked by visual similarity";
    QTest::newRow("needs attention") << "issues" << "Needs attention" << "0 clips" + dot + "1 connected folder";
    QTest::newRow("favourites") << "favourites" << "Favorites" << "0 clips" + dot + "1 connected folder";
    QTest::newRow("collection") << "collection" << "Holidays" << "0 clips" + dot + "1 connected folder";
    // An id that is not among the model's collections gives no name, so the heading falls back to
    // the selected folder. The id still takes part in the search, which therefore finds nothing.
    QTest::newRow("removed collection") << "removed collection" << "folder" << "0 clips" + dot + "1 connected folder";
    QTest::newRow("folder") << "folder" << "folder" << "1 clips" + dot + "1 connected folder";
    QTest::newRow("source") << "source" << "Footage" << "3 clips" + dot + "1 connected folder";
    QTest::newRow("two sources") << "two sources" << "The Archive" << "3 clips" + dot + "2 connected folders";
    QTest::newRow("no sources") << "no sources" << "The Archive" << "A place for everything you've shot.";
}

void SearchStateTests::headingAndSubtitle()
{
    QFETCH(QString, state);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    test::LibraryCopy library;
    recordFolderRow(library);
    test::TempDir empty;
    SearchLog log;
    // The "no sources" row points the model at a storage folder inside an empty temporary
    // directory, so it starts without any library.
    test::ModelFixture fixture(searchOptions(state == QStringLiteral("no sources") ? empty / "Storage" : library.storage(),
                                             log, std::chrono::milliseconds(10)));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));
    const LibrarySnapshot shown = model.snapshot().snapshot();
    const QString rootID = shown.roots.empty() ? QString() : QString::fromStdString(shown.roots[0].id);
    QSignalSpy titleChanges(&model, &AppModel::titleChanged);

    if (state == QStringLiteral("blank text"))
        model.setSearchQuery(QStringLiteral("  "));
    if (state == QStringLiteral("visual text")) {
        model.setSearchMode(QStringLiteral("visual"));
        model.setSearchQuery(QStringLiteral("beach"));
    }
    if (state == QStringLiteral("issues"))
        model.selectLibrary(std::nullopt, std::nullopt, true);
    if (state == QStringLiteral("favourites"))
        model.setFavoritesOnly(true);
    // Matches both "collection" and "removed collection". Both select the folder first: the first
    // row shows that a collection's name goes before the folder's, the second that the folder's
    // name comes back when the collection is unknown.
    if (state.endsWith(QStringLiteral("collection"))) {
        model.selectLibrary(std::optional(rootID), std::optional(rootID + ":folder"));
        // Stored, so that an organisation refresh arriving later reads it back.
        const std::string holidays = model.catalogue().createCollection("Holidays");
        model.refreshOrganization();
        QTRY_COMPARE(model.collections().size(), std::size_t(1));
        model.setSelectedCollectionID(state == QStringLiteral("collection") ? QString::fromStdString(holidays)
                                                                            : QStringLiteral("removed"));
    }
    if (state == QStringLiteral("folder"))
        model.selectLibrary(std::optional(rootID), std::optional(rootID + ":folder"));
    if (state == QStringLiteral("source"))
        model.selectLibrary(std::optional(rootID), std::nullopt);
    if (state == QStringLiteral("two sources")) {
        // The second source exists only in this hand-made snapshot, as a copy of the first under
        // another id with a higher generation. The catalogue is unchanged, so the subtitle counts
        // two folders but still three clips.
        LibrarySnapshot more = shown;
        LibraryRoot second = more.roots[0];
        second.id = "second";
        more.roots.push_back(second);
        ++more.generation;
        model.receive(AppliedSnapshot(std::move(more)), model.progress());
    }
    // The three rows left out keep the heading "The Archive" throughout, so no change is demanded
    // of them. In the others the signal must be emitted, since a view bound to the title learns of
    // a change only through it.
    if (!state.isEmpty() && state != QStringLiteral("two sources") && state != QStringLiteral("no sources"))
        QVERIFY(titleChanges.count() > 0);
    model.setSortNewest(false); // searches again, as the sidebar's commands do
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);

    QCOMPARE(model.title(), title);
    QCOMPARE(model.subtitle(), subtitle);
}

void SearchStateTests::visualSearchBeforeEmbeddingsFails()
{
    test::LibraryCopy library;
    SearchLog log;
    test::ModelFixture fixture(searchOptions(library.storage(), log, std::chrono::milliseconds(10)));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));
    // There must be hits beforehand, or the later check that the failure empties them would prove
    // nothing.
    QVERIFY(!model.searchHits().empty());

    model.setSearchMode(QStringLiteral("visual"));
    model.setSearchQuery(QStringLiteral("a beach at dusk"));
    QVERIFY(model.searching());
    QCOMPARE(model.searchError(), std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);

    // A failed search does not leave the earlier results standing. Its reason goes to searchError,
    // beside the search field, and not into the model's general message.
    QVERIFY(model.searchHits().empty());
    QCOMPARE(model.searchTotal(), qint64(0));
    QCOMPARE(model.searchError(), QStringLiteral("Prepare visual search first to search the contents of your footage."));
    QCOMPARE(model.message(), std::nullopt);

    // Without text the visual mode lists the library, counted as a metadata search.
    model.setSearchQuery(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);
    QCOMPARE(model.searchError(), std::nullopt);
    QCOMPARE(model.searchTotal(), qint64(3));
}

void SearchStateTests::supersededSearchChangesNothing()
{
    test::LibraryCopy library;
    SearchLog log;
    AppModelOptions options = searchOptions(library.storage(), log, std::chrono::milliseconds(10));
    test::Gate gate;
    // The failing visual search is held until the newer one has been published.
    options.searchStarting = [&](const SearchRequest& request, std::stop_token stop) {
        log.record(request);
        if (request.visual)
            gate.pass(stop, false);
    };
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(settle(fixture, log));

    model.setSearchMode(QStringLiteral("visual"));
    model.setSearchQuery(QStringLiteral("beach"));
    // Waits until the visual search has left the debounce and is really under way. Changing the
    // text earlier would only replace a pending search, which typingAWordRunsOneSearch covers.
    QTRY_COMPARE(gate.waiting(), 1);
    model.setSearchMode(QStringLiteral("metadata"));
    model.setSearchQuery(QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 10'000);
    const std::vector<std::string> published = clipPaths(model);
    QVERIFY(!published.empty());
    QCOMPARE(model.searchTotal(), qint64(published.size()));
    // The spies are made after the newer result has been published, so every signal they count
    // must stem from the old search.
    QSignalSpy hits(&model, &AppModel::searchHitsChanged);
    QSignalSpy errors(&model, &AppModel::searchErrorChanged);

    gate.open();
    // This shows only that the old search has left the gate. Its result would reach the model
    // later through the event loop, and since an event that must not happen cannot be awaited, a
    // fixed wait follows. Without embeddings the old search fails, so a leak would show as an
    // error or as emptied hits.
    QTRY_COMPARE(gate.waiting(), 0);
    QTest::qWait(200);

    QCOMPARE(hits.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(model.searchError(), std::nullopt);
    QCOMPARE(clipPaths(model), published);
    QVERIFY(!model.searching());
}

} // namespace quorv

// These tests drive the model without any window, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(quorv::SearchStateTests)
#include "SearchStateTests.moc"
