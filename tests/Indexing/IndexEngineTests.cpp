// Preparation runs as callers see them: the reports of a run, admission of one run at a
// time, source resolution failures as warnings, network sources in batches of two, and a
// report whose snapshot cannot be read.
#include "QuorvCore/Indexing/IndexEngine.h"

#include "Catalogue/CatalogueFixture.h"
#include "IndexingFixture.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <thread>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::Gate;
using test::IndexingFixture;

TEST(IndexEngine, AnEmptyCatalogueGivesExactlyTheFirstAndTheLastReport)
{
    // Both modes must give the same two reports: with no source connected there is nothing to scan
    // and nothing to prepare.
    for (const bool discover : {true, false}) {
        SCOPED_TRACE(discover ? "with discovery" : "without discovery");
        IndexingFixture f;
        EXPECT_FALSE(f.engine().currentProgress());

        f.engine().run(discover, f.recorder());

        const std::vector<IndexProgress> reports = f.reports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports[0].discovering);
        EXPECT_TRUE(reports[0].running);
        EXPECT_FALSE(reports[1].discovering);
        EXPECT_FALSE(reports[1].running);
        EXPECT_EQ(reports[1].total, 0);
        // Progress exists only while a run is active, so it is empty again although the last
        // report was delivered.
        EXPECT_FALSE(f.engine().currentProgress());
    }
}

TEST(IndexEngine, ASecondRunWhileTheFirstIsInsideItsFirstReportIsBusy)
{
    IndexingFixture f;
    f.connect("Footage");
    // The first gate tells the test that the run is inside its first report, the second keeps it
    // there. Only the first call blocks, so the later reports pass straight through once the run
    // is let go.
    Gate inFirstReport, letGo;
    int calls = 0;
    const IndexEngine::Update held = [&](const LibrarySnapshot&, const IndexProgress&) {
        if (++calls == 1) {
            inFirstReport.open();
            letGo.waitFor();
        }
    };
    std::jthread first([&] { f.engine().run(true, held); });
    ASSERT_TRUE(inFirstReport.waitFor());

    // Progress can be read from another thread while the report callback has not returned yet.
    const std::optional<IndexProgress> during = f.engine().currentProgress();
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->running);
    // The refused run must leave no trace: the progress of the active run stays as it was, and the
    // refused caller's recorder gets no report.
    EXPECT_EQ(test::workErrorOf([&] { f.engine().run(true, f.recorder()); }), LibraryWorkError::Code::busy);
    EXPECT_EQ(f.engine().currentProgress(), during);
    EXPECT_TRUE(f.reports().empty());

    letGo.open();
    // The join comes before the counter is read, because it is a plain int written on the other
    // thread.
    first.join();
    EXPECT_FALSE(f.engine().currentProgress());
    EXPECT_GE(calls, 2);
    // Idle again: the next run is admitted.
    f.engine().run(false, f.recorder());
    // The folder holds no video, so a run without discovery again gives just the first and the
    // last report.
    EXPECT_EQ(f.reports().size(), 2u);
}

TEST(IndexEngine, WithoutDiscoveryOnlyTheFirstReportIsDiscovering)
{
    IndexingFixture f;
    f.copyVideo(test::testPatternClip(2.0), "Footage/a.mp4");
    const LibraryRoot root = f.connect("Footage");
    std::stop_source stop;
    // The stop is requested when the first claim is reported, after the scan has queued the clip
    // but before its preparation is done.
    f.options.claimReported = [&](const Clip&) { stop.request_stop(); };
    // Queue the clip and leave it pending.
    EXPECT_THROW(f.engine().run(true, f.recorder(), stop.get_token()), Cancelled);
    // Work on the source may outlast the cancelled run, and the next run could then find the
    // source busy.
    f.awaitSourceIdle(root);
    // The recorder collects the reports of both runs, so those of the second start at this offset.
    const std::size_t before = f.reports().size();

    f.engine().run(false, f.recorder());

    const std::vector<IndexProgress> all = f.reports();
    const std::vector<IndexProgress> reports(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_GE(reports.size(), 3u);
    EXPECT_TRUE(reports.front().discovering);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(reports[i].discovering);
        // Only the last report is not running: with three reports, index 1 gives 2 < 3 and index 2
        // gives 3 < 3.
        EXPECT_EQ(reports[i].running, i + 1 < reports.size());
    }
    // The clip left over from the cancelled run is prepared now, while the discovered count stays
    // at zero because this run scans nothing.
    EXPECT_EQ(reports.back().processedThisRun, 1);
    EXPECT_EQ(reports.back().ready, 1);
    EXPECT_EQ(reports.back().discovered, 0);
}

TEST(IndexEngine, ALocalSourceThatCannotBeResolvedIsAWarningInTheFirstReport)
{
    SourceIO::Limits limits = IndexingFixture::shortLimits();
    // Two local reads at a time leave room for source B while the held call occupies A.
    limits.localReads = 2;
    IndexingFixture f("Storage", limits);
    f.writeFile("A/a.mov");
    f.writeFile("B/b.mov");
    const LibraryRoot a = f.connect("A");
    f.connect("B");
    // Another read holds source A for longer than a look-up waits for it.
    test::HeldCall held;
    std::jthread holder([&] { f.catalogue().sourceIO().read(a.id, false, std::chrono::seconds(10), held.blocking(0), {}); });
    ASSERT_TRUE(held.waitStarted());

    f.engine().run(true, f.recorder());
    // The hold ends only after the run has returned, so A stays busy for the whole run and is not
    // picked up late.
    held.release();

    // A warning is the source's name, a colon and the text of the error, here the one for a busy
    // source.
    const std::string warning = "A: Work is already running. Poll the existing job or retry shortly.";
    // The warning is there from the first report, before any folder is listed, and must still be
    // in the last one.
    EXPECT_EQ(f.reports().front().scanWarnings, std::vector<std::string>{warning});
    EXPECT_EQ(f.reports().back().scanWarnings, std::vector<std::string>{warning});
    EXPECT_FALSE(f.clipAt("a.mov"));
    EXPECT_TRUE(f.clipAt("b.mov"));
}

TEST(IndexEngine, NetworkSourcesArePreparedTwoAtATimeInNameOrder)
{
    IndexingFixture f;
    // The map is ordered by name, which matches the order in which the engine is expected to take
    // the shares.
    std::map<std::string, LibraryRoot> shares;
    for (const char* name : {"S1", "S2", "S3", "S4", "S5"}) {
        f.writeFile(std::string(name) + "/clip.mov");
        shares[name] = f.connectShare(name);
    }
    // Each listing of a share's top folder is recorded with the shares whose scans had
    // already closed; the partners of a batch each wait for the other to begin.
    struct Listing {
        std::string share;
        std::set<std::string> closedBefore;
        // S5 has no partner to wait for, so its value stays true.
        bool partnerBegan = true;
    };
    std::mutex mutex;
    std::vector<Listing> listings;
    std::map<std::string, Gate> began;
    // Indexing creates every gate up front. The listing hook runs on several threads and uses
    // at(), so it looks gates up without ever inserting into the map.
    for (const auto& [name, root] : shares)
        began[name];
    const std::map<std::string, std::string> partner = {{"S1", "S2"}, {"S2", "S1"}, {"S3", "S4"}, {"S4", "S3"}};
    // The original listing function is captured before the hook replaces it, so the hook can
    // record a listing and then still return the real entries.
    f.options.reads.list = [&, list = ScanReads::fileSystem().list](const fs::path& folder) {
        const std::string name = folder.filename().string();
        if (shares.contains(name)) {
            Listing listing{name, {}, true};
            // A share counts as closed once the catalogue holds a successful refresh for it, which
            // shows whether an earlier batch had finished when this listing began.
            for (const auto& [other, root] : shares)
                if (f.catalogue().lastSuccessfulRefresh(root.id))
                    listing.closedBefore.insert(other);
            // A share opens its own gate before it waits for its partner; the other way round both
            // would wait out the five seconds. If the shares were scanned one after the other, S1
            // would wait in vain for S2 and record false.
            began.at(name).open();
            if (partner.contains(name))
                listing.partnerBegan = began.at(partner.at(name)).waitFor(std::chrono::seconds(5));
            // The two partners can get here together, so the shared list is guarded; the lock is
            // taken after the wait so that it is not held during it.
            std::lock_guard lock(mutex);
            listings.push_back(listing);
        }
        return list(folder);
    };

    f.engine().run(true, f.recorder());

    // Each share's top folder is listed exactly once.
    ASSERT_EQ(listings.size(), 5u);
    std::map<std::string, Listing> byShare;
    for (const Listing& listing : listings)
        byShare[listing.share] = listing;
    for (const auto& [share, listing] : byShare) {
        SCOPED_TRACE(share);
        EXPECT_TRUE(listing.partnerBegan);
    }
    EXPECT_EQ(byShare["S1"].closedBefore, std::set<std::string>{});
    EXPECT_EQ(byShare["S2"].closedBefore, std::set<std::string>{});
    // S3 must see both shares of the first batch closed, so a batch starts only after the whole
    // previous one has ended, not as soon as one place is free.
    EXPECT_EQ(byShare["S3"].closedBefore, (std::set<std::string>{"S1", "S2"}));
    EXPECT_EQ(byShare["S4"].closedBefore, (std::set<std::string>{"S1", "S2"}));
    EXPECT_EQ(byShare["S5"].closedBefore, (std::set<std::string>{"S1", "S2", "S3", "S4"}));
    // Five shares make batches of two, two and one, so S5 runs alone at the end.
    EXPECT_EQ(listings.back().share, "S5");
    std::set<std::string> rootsWithClips;
    const LibrarySnapshot snapshot = f.catalogue().snapshot();
    for (const Clip& clip : snapshot.clips)
        rootsWithClips.insert(clip.rootID);
    EXPECT_EQ(rootsWithClips.size(), 5u);
    const IndexProgress last = f.reports().back();
    EXPECT_EQ(last.discovered, 5);
    EXPECT_EQ(last.total, 5);
    EXPECT_TRUE(last.scanWarnings.empty());
}

TEST(IndexEngine, ANetworkSourceThatFailsIsAWarningAndItsSiblingAndLaterBatchesGoOn)
{
    IndexingFixture f;
    std::vector<LibraryRoot> shares;
    for (const char* name : {"S1", "S2", "S3"}) {
        f.writeFile(std::string(name) + "/clip.mov");
        shares.push_back(f.connectShare(name));
    }
    // Another read holds S1 for longer than its look-up waits.
    test::HeldCall held;
    // The held read uses the id of S1, so only that source is busy; S2 in the same batch and S3 in
    // the next one are free.
    std::jthread holder(
        [&] { f.catalogue().sourceIO().read(shares[0].id, true, std::chrono::seconds(10), held.blocking(0), {}); });
    ASSERT_TRUE(held.waitStarted());

    f.engine().run(true, f.recorder());
    held.release();

    EXPECT_EQ(f.reports().back().scanWarnings,
              std::vector<std::string>{"S1: Work is already running. Poll the existing job or retry shortly."});
    std::set<std::string> rootsWithClips;
    const LibrarySnapshot snapshot = f.catalogue().snapshot();
    for (const Clip& clip : snapshot.clips)
        rootsWithClips.insert(clip.rootID);
    // S2 shows that a failing partner does not end the batch, S3 that the next batch still starts.
    EXPECT_EQ(rootsWithClips, (std::set<std::string>{shares[1].id, shares[2].id}));
}

TEST(IndexEngine, AReportWhoseSnapshotFailsStillCountsForTheThrottle)
{
    IndexingFixture f;
    f.writeFile("Footage/sub1/a.txt");
    f.writeFile("Footage/sub2/b.txt");
    f.connect("Footage");
    // The engine reads its time from this value, so the throttle depends on the numbers set below
    // and not on how fast the test runs.
    auto clock = std::make_shared<std::atomic<double>>(10.0);
    f.options.uptime = [clock] { return clock->load(); };
    // A clip row that cannot be decoded makes every snapshot fail while it is there.
    auto pool = std::make_shared<std::unique_ptr<ConnectionPool>>(
        std::make_unique<ConnectionPool>(f.catalogue().storageURL() / "catalogue.sqlite", ConnectionPool::Options{}));
    // The row is written through a second connection pool on the same database file while the
    // engine runs. It belongs to another root, so the scan of "Footage" does not touch it. The
    // pool is held through a shared pointer, so the copies of this lambda and the reset at the end
    // all act on the same one.
    auto setUndecodable = [pool](bool undecodable) {
        (*pool)->write([&](Connection& db) {
            if (undecodable) {
                test::seedRoot(db, "OTHER", false);
                test::seedClip(db, {.id = "BROKEN", .rootID = "OTHER", .relativePath = "x.mov"});
                db.execute("UPDATE assets SET size='not a number' WHERE id='BROKEN'");
            } else {
                db.execute("UPDATE assets SET size=1 WHERE id='BROKEN'");
            }
        });
    };
    // Clock per listed folder: the report after "Footage" passes the throttle but its
    // snapshot fails; the one after "sub1" comes 0.1 s later; the one after "sub2" 0.5 s.
    const std::map<std::string, double> clockAtListing = {{"Footage", 11.0}, {"sub1", 11.1}, {"sub2", 11.5}};
    f.options.reads.list = [=, list = ScanReads::fileSystem().list](const fs::path& folder) {
        const std::string name = folder.filename().string();
        // The row is repaired before "sub1" is reported, so a missing report for it can only be
        // due to the throttle and not to another failed snapshot.
        if (name == "sub1")
            setUndecodable(false);
        // at() throws for a folder that is not in the table, so an unexpected listing does not
        // pass unnoticed.
        clock->store(clockAtListing.at(name));
        return list(folder);
    };
    int calls = 0;
    std::vector<std::string> folderReports;
    f.engine().run(true, [&](const LibrarySnapshot&, const IndexProgress& progress) {
        // The row is broken from inside the first report, whose own snapshot has already been
        // read; breaking it earlier would lose that report too.
        if (++calls == 1)
            setUndecodable(true);
        else if (progress.discovering)
            folderReports.push_back(progress.currentFolder);
    });

    EXPECT_EQ(folderReports, std::vector<std::string>{"sub2"});
    (*pool).reset();
}

TEST(IndexEngine, CancellingWhileALocalSourceIsResolvedEndsTheRunWithoutAReport)
{
    SourceIO::Limits limits = IndexingFixture::shortLimits();
    // With a wait this long the look-up is still waiting for the held source instead of giving up
    // with a busy warning, so it is the cancellation that ends the run.
    limits.slotWait = std::chrono::seconds(10);
    IndexingFixture f("Storage", limits);
    const LibraryRoot a = f.connect("A");
    test::HeldCall held;
    std::jthread holder([&] { f.catalogue().sourceIO().read(a.id, false, std::chrono::seconds(10), held.blocking(0), {}); });
    ASSERT_TRUE(held.waitStarted());

    std::stop_source stop;
    // The stop may arrive before the look-up or during it; both must end in Cancelled without a
    // report.
    std::jthread canceller([&] { stop.request_stop(); });
    EXPECT_THROW(f.engine().run(true, f.recorder(), stop.get_token()), Cancelled);
    held.release();

    EXPECT_TRUE(f.reports().empty());
    EXPECT_FALSE(f.engine().currentProgress());
    // A cancelled look-up says nothing about the source, so it must not be marked unavailable.
    EXPECT_TRUE(f.catalogue().roots()[0].available);
    EXPECT_EQ(f.catalogue().preparationStatus().scanning, false);
}

TEST(IndexEngine, CancellingDuringANetworkBatchClosesBothScansAndStartsNoLaterBatch)
{
    IndexingFixture f;
    for (const char* name : {"S1", "S2", "S3"}) {
        f.writeFile(std::string(name) + "/clip.mov");
        f.connectShare(name);
    }
    // The listings can still be blocked when the run has already thrown, so the hook holds shared
    // ownership of everything it uses instead of references to locals.
    auto release = std::make_shared<Gate>();
    auto bothListing = std::make_shared<std::atomic<int>>(0);
    auto listedS3 = std::make_shared<std::atomic<bool>>(false);
    auto listingStarted = std::make_shared<Gate>();
    f.options.reads.list = [=, list = ScanReads::fileSystem().list](const fs::path& folder) {
        const std::string name = folder.filename().string();
        if (name == "S3")
            *listedS3 = true;
        // The second listing to start opens the gate, so the stop is requested only when both
        // shares of the batch are being listed.
        if (++*bothListing == 2)
            listingStarted->open();
        release->waitFor();
        return list(folder);
    };
    std::stop_source stop;
    std::jthread canceller([&] {
        if (listingStarted->waitFor())
            stop.request_stop();
    });

    EXPECT_THROW(f.engine().run(true, f.recorder(), stop.get_token()), Cancelled);
    // The gate opens only after the run has thrown, which shows that a cancelled run does not wait
    // for blocked listings to return.
    release->open();

    EXPECT_FALSE(*listedS3);
    // Here a first report was already made, so the cancelled run still sends a closing one that is
    // neither running nor discovering.
    const IndexProgress last = f.reports().back();
    EXPECT_FALSE(last.running);
    EXPECT_FALSE(last.discovering);
    // Both scans were open when the stop came, and one left open would still show as scanning
    // here.
    EXPECT_FALSE(f.catalogue().preparationStatus().scanning);
    EXPECT_FALSE(f.engine().currentProgress());
}

} // namespace
} // namespace quorv
