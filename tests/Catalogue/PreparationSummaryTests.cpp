/*
 * Checks what the catalogue reports about preparation, inventory and refreshes, against rows
 * written straight into its database. The fixture opens a second connection pool on the
 * catalogue's folder; tests seed roots, clips and scans through the pool and read the results back
 * through the Catalogue. The last test also opens and closes a scan through the Catalogue, so that
 * seeded scans and its own are seen to count alike.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorv {
namespace {

class PreparationSummary : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        pool_ = folder_.pool();
    }

    // Writes the scan row directly, so a test can choose times and combinations that beginScan and
    // finishScan take no arguments for. An empty finished makes the scan an open one.
    void addScan(const std::string& id, const std::string& rootID, double started, std::optional<double> finished,
                 bool complete)
    {
        pool_->write([&](Connection& db) {
            db.execute("INSERT INTO scans(id,rootID,started,finished,complete,priority) VALUES(?,?,?,?,?,1)", id,
                       rootID, started, finished, complete);
        });
    }

    // Declared first and so destroyed last, after the catalogue and the pool that were made from
    // it.
    test::CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
};

TEST_F(PreparationSummary, EmptyCatalogue)
{
    EXPECT_EQ(catalogue_->preparationStatus(), CataloguePreparation{});
    EXPECT_TRUE(catalogue_->inventoryRevisions().empty());
    EXPECT_FALSE(catalogue_->lastSuccessfulRefresh("NO-ROOT"));
}

TEST_F(PreparationSummary, CountsLiveClipsAndIncompleteSources)
{
    pool_->write([](Connection& db) {
        test::seedRoot(db, "DONE");
        test::seedRoot(db, "REDO");
        test::seedRoot(db, "OFF", false);
        test::seedRoot(db, "NEVER");
        test::seedClip(db, {.id = "P1", .rootID = "DONE", .relativePath = "p1.mov", .jobState = "pending"});
        test::seedClip(db, {.id = "P2", .rootID = "OFF", .relativePath = "p2.mov", .jobState = "pending"});
        test::seedClip(db, {.id = "RUN", .rootID = "DONE", .relativePath = "r.mov", .jobState = "running"});
        test::seedClip(db, {.id = "F", .rootID = "DONE", .relativePath = "f.mov", .jobState = "failed"});
        test::seedClip(db, {.id = "READY", .rootID = "DONE", .relativePath = "ok.mov"});
        test::seedClip(db, {.id = "GONE", .rootID = "DONE", .relativePath = "g.mov", .jobState = "pending",
                            .revision = 4, .removed = true});
    });
    // The newest scan decides for each root: DONE ends complete, the open S3 overrides REDO's
    // complete S2, and OFF finished without being complete. NEVER has no scan at all and is not
    // listed as incomplete.
    addScan("S1", "DONE", 10, 20, true);
    addScan("S2", "REDO", 10, 20, true);
    addScan("S3", "REDO", 30, std::nullopt, false); // open, newest
    addScan("S4", "OFF", 5, 6, false);

    const CataloguePreparation status = catalogue_->preparationStatus();
    EXPECT_TRUE(status.scanning);
    EXPECT_EQ(status.pending, 2) << "an offline clip counts, a removed one never";
    EXPECT_EQ(status.running, 1);
    EXPECT_EQ(status.failed, 1);
    std::vector<std::string> incomplete = status.incompleteSources;
    std::sort(incomplete.begin(), incomplete.end());
    EXPECT_EQ(incomplete, (std::vector<std::string>{"OFF", "REDO"}));

    const auto inventory = catalogue_->inventoryRevisions();
    // All six seeded clips appear, the removed GONE included, although the pending count above
    // leaves it out.
    EXPECT_EQ(inventory.size(), 6u);
    EXPECT_EQ(inventory.at("GONE"), (InventoryRevision{4, "g.mov", true}));
    EXPECT_EQ(inventory.at("P1"), (InventoryRevision{1, "p1.mov", false}));
}

TEST_F(PreparationSummary, LastSuccessfulRefreshIgnoresOpenAndIncompleteScans)
{
    pool_->write([](Connection& db) {
        test::seedRoot(db, "R");
        test::seedRoot(db, "PARTIAL");
    });
    addScan("A", "R", 1, 2, true);
    addScan("B", "R", 3, 50, true);
    addScan("C", "R", 60, 70, false);
    addScan("D", "R", 80, std::nullopt, false);
    addScan("E", "PARTIAL", 1, 2, false);
    // B wins with 50: C finished later, at 70, but is incomplete, and D has no finish time.
    EXPECT_EQ(catalogue_->lastSuccessfulRefresh("R"), 50.0);
    EXPECT_FALSE(catalogue_->lastSuccessfulRefresh("PARTIAL"));

    // A scan that the engine opens and closes through the catalogue shows the same way.
    const std::string scan = catalogue_->beginScan("PARTIAL");
    EXPECT_TRUE(catalogue_->preparationStatus().scanning);
    std::vector<std::string> incomplete = catalogue_->preparationStatus().incompleteSources;
    std::sort(incomplete.begin(), incomplete.end());
    EXPECT_EQ(incomplete, (std::vector<std::string>{"PARTIAL", "R"}));
    catalogue_->finishScan("PARTIAL", scan, true);
    // PARTIAL leaves the list once its newest scan is complete. R stays because its newest scan,
    // D, is still open.
    EXPECT_EQ(catalogue_->preparationStatus().incompleteSources, std::vector<std::string>{"R"});
    EXPECT_TRUE(catalogue_->lastSuccessfulRefresh("PARTIAL"));
}

} // namespace
} // namespace quorv
