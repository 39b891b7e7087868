// Scans that reconcile their files in batches: the same catalogue as one write per file
// through adds, renames, in-place changes, removals, a path taken over by a moved file and
// unreadable entries; a batch whose write fails as a whole while the walk goes on fails only
// its own files; and a scanning process killed between batches leaves a catalogue the next
// scan completes.
#include "IndexingFixture.h"

#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "TestSupport/FixtureMounts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::IndexingFixture;

constexpr const char* kChildStorage = "QUORV_KILLED_SCAN_STORAGE";

// Inspections of entries whose name holds "unreadable" fail, as a file without permission
// would; every other read is the file system's.
ScanReads readsWithUnreadableEntries()
{
    ScanReads reads = ScanReads::fileSystem();
    reads.inspect = [inspect = reads.inspect](const fs::path& entry) {
        if (entry.filename().string().find("unreadable") != std::string::npos)
            throw std::runtime_error("Permission denied");
        return inspect(entry);
    };
    return reads;
}

// Everything a scan decides, keyed by path (ids and identities differ between fixtures):
// clips with revision, flags, size and job; inventory revisions; the last report's warnings.
std::string catalogueState(IndexingFixture& f)
{
    ConnectionPool pool(f.catalogue().storageURL() / "catalogue.sqlite", ConnectionPool::Options{});
    std::string state;
    pool.read([&](Connection& db) {
        for (const std::string& line :
             db.fetchAll("SELECT a.relativePath,a.directory,a.revision,a.removed,a.available,a.size,j.state,j.stage,"
                         "j.revision AS jobRevision FROM assets a JOIN jobs j ON j.assetID=a.id "
                         "ORDER BY a.relativePath",
                         [](const Row& row) {
                             const std::string path = row.get<std::string>("relativePath");
                             // A retired path ends in the clip's id.
                             const std::string shown = path.substr(0, path.find(".missing-"));
                             return fmt::format("clip {} in '{}' r{} removed {} available {} size {} job {}/{} r{}",
                                                shown, row.get<std::string>("directory"),
                                                row.get<std::int64_t>("revision"), row.get<bool>("removed"),
                                                row.get<bool>("available"), row.get<std::int64_t>("size"),
                                                row.get<std::string>("state"), row.get<std::string>("stage"),
                                                row.get<std::int64_t>("jobRevision"));
                         }))
            state += line + "\n";
    });
    std::map<std::string, std::string> inventory;
    for (const auto& [id, revision] : f.catalogue().inventoryRevisions())
        inventory[revision.path] += fmt::format("r{} removed {};", revision.revision, revision.removed);
    for (const auto& [path, revisions] : inventory)
        state += fmt::format("inventory {} {}\n", path.substr(0, path.find(".missing-")), revisions);
    const std::vector<IndexProgress> reports = f.reports();
    for (const std::string& warning : reports.back().scanWarnings)
        state += "warning " + warning + "\n";
    return state;
}

// A first scan of a tree, then changes of every kind and a second scan.
std::string scanAndRescan(std::size_t batchFiles)
{
    IndexingFixture f;
    f.options.reads = readsWithUnreadableEntries();
    f.options.batching.maxFiles = batchFiles;
    f.options.reportIntervalSeconds = -1;
    for (const char* folder : {"a", "b", "c", "c/deep"})
        for (int file = 0; file < 7; ++file)
            f.writeFile(fmt::format("Footage/{}/clip{}.mov", folder, file), fmt::format("{} {}", folder, file));
    f.writeFile("Footage/b/unreadable-early.mov");
    f.connect("Footage");
    f.engine().run(true, f.recorder());

    const fs::path footage = f.path("Footage");
    f.writeFile("Footage/a/added.mov", "new");
    f.writeFile("Footage/new-folder/added.mp4", "new too");
    fs::rename(footage / "a/clip1.mov", footage / "a/renamed.mov");
    fs::rename(footage / "c/clip2.mov", footage / "b/moved-across.mov");
    f.writeFile("Footage/a/clip3.mov", "changed in place, and longer");
    fs::remove(footage / "b/clip4.mov");
    fs::remove_all(footage / "c/deep");
    // b/clip6.mov takes the path of b/clip5.mov, which moves on to a name listed later.
    fs::rename(footage / "b/clip5.mov", footage / "b/zz-moved.mov");
    fs::rename(footage / "b/clip6.mov", footage / "b/clip5.mov");
    f.writeFile("Footage/c/unreadable-late.mov");
    f.engine().run(true, f.recorder());
    const std::string incomplete = catalogueState(f);

    // Complete again: what was not seen is retired.
    fs::remove(footage / "c/unreadable-late.mov");
    fs::remove(footage / "b/unreadable-early.mov");
    f.engine().run(true, f.recorder());
    return incomplete + "complete:\n" + catalogueState(f);
}

TEST(ScanBatching, BatchesLeaveTheSameCatalogueAsOneWritePerFile)
{
    const std::string oneByOne = scanAndRescan(1);
    EXPECT_NE(oneByOne.find("clip b/zz-moved.mov in 'b' r3"), std::string::npos) << oneByOne;
    EXPECT_NE(oneByOne.find("clip c/deep/clip0.mov in 'c/deep' r2 removed true"), std::string::npos) << oneByOne;
    EXPECT_NE(oneByOne.find("warning Could not inspect unreadable-late.mov"), std::string::npos) << oneByOne;
    EXPECT_EQ(scanAndRescan(3), oneByOne) << "batches that end inside folders";
    EXPECT_EQ(scanAndRescan(1000), oneByOne) << "one batch per scan";
}

TEST(ScanBatching, ABatchWhoseWriteFailsFailsOnlyItsFilesWhileTheWalkGoesOn)
{
    IndexingFixture f;
    f.options.batching.maxFiles = 3;
    // Only full batches are handed over, so the batches are known: a0 a1 a2 | a3 b0 b1 |
    // b2 b3 c0 | c1 c2 c3.
    f.options.batching.maxWait = std::chrono::hours(1);
    f.options.reportIntervalSeconds = -1;
    for (const char* folder : {"a", "b", "c"})
        for (int file = 0; file < 4; ++file)
            f.writeFile(fmt::format("Footage/{}/clip{}.mov", folder, file), fmt::format("{} {}", folder, file));
    f.connect("Footage");
    ConnectionPool pool(f.catalogue().storageURL() / "catalogue.sqlite", ConnectionPool::Options{});
    // The third batch's write fails at its very end, when the counter moves: all of it is
    // rolled back, as when its commit fails.
    pool.write([](Connection& db) {
        db.execute("CREATE TRIGGER failing_batch BEFORE UPDATE OF generation ON library_state "
                   "WHEN EXISTS(SELECT 1 FROM assets WHERE relativePath='b/clip2.mov') "
                   "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    });
    f.engine().run(true, f.recorder());

    std::vector<std::string> catalogued;
    for (const Clip& clip : f.catalogue().snapshot().clips)
        catalogued.push_back(clip.relativePath);
    EXPECT_EQ(catalogued, (std::vector<std::string>{"a/clip0.mov", "a/clip1.mov", "a/clip2.mov", "a/clip3.mov",
                                                    "b/clip0.mov", "b/clip1.mov", "c/clip1.mov", "c/clip2.mov",
                                                    "c/clip3.mov"}));
    const IndexProgress last = f.reports().back();
    EXPECT_EQ(last.discovered, 9);
    std::vector<std::string> warned;
    for (const std::string& warning : last.scanWarnings) {
        EXPECT_NE(warning.find("disk I/O error"), std::string::npos) << warning;
        warned.push_back(warning.substr(0, warning.find(':')));
    }
    EXPECT_EQ(warned, (std::vector<std::string>{"Could not inspect clip2.mov", "Could not inspect clip3.mov",
                                                "Could not inspect clip0.mov"}));
    EXPECT_EQ(f.catalogue().preparationStatus().incompleteSources.size(), 1u) << "an incomplete scan retires nothing";

    pool.write([](Connection& db) { db.execute("DROP TRIGGER failing_batch"); });
    f.engine().run(true, f.recorder());
    EXPECT_EQ(f.catalogue().snapshot().clips.size(), 12u);
    EXPECT_TRUE(f.catalogue().preparationStatus().incompleteSources.empty());
    EXPECT_TRUE(f.reports().back().scanWarnings.empty());
}

// Run in a process of its own by the test below, which kills it: scans the root connected
// in the storage folder it is given, slowly, in small batches.
TEST(ScanBatching, ChildScanToBeKilled)
{
    const char* storage = std::getenv(kChildStorage);
    if (!storage)
        GTEST_SKIP() << "only run by KillBetweenBatchesLeavesACatalogueTheNextScanCompletes";
    test::FixtureMounts mounts;
    CatalogueOptions options;
    options.sourceProbes = mounts.probes();
    Catalogue catalogue(storage, options);
    IndexEngine::Options engineOptions;
    engineOptions.batching.maxFiles = 10;
    // Only full batches are written, and the walk stalls after 60 files, so the parent's
    // kill always lands mid-scan however slow or loaded the machine is.
    engineOptions.batching.maxWait = std::chrono::hours(1);
    engineOptions.reads = ScanReads::fileSystem();
    engineOptions.reads.inspect = [inspect = engineOptions.reads.inspect,
                                   inspected = std::make_shared<std::atomic<int>>(0)](const fs::path& entry) {
        if (++*inspected > 60)
            std::this_thread::sleep_for(std::chrono::hours(1));
        return inspect(entry);
    };
    IndexEngine(catalogue, engineOptions).run(true, [](const LibrarySnapshot&, const IndexProgress&) {});
}

TEST(ScanBatching, KillBetweenBatchesLeavesACatalogueTheNextScanCompletes)
{
    IndexingFixture f;
    constexpr int kFolders = 20;
    constexpr int kFilesPerFolder = 15;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < kFilesPerFolder; ++file)
            f.writeFile(fmt::format("Footage/f{:02}/clip{:02}.mov", folder, file), fmt::format("{}.{}", folder, file));
    f.connect("Footage");
    const fs::path storage = f.catalogue().storageURL();

    const std::string filter = "--gtest_filter=ScanBatching.ChildScanToBeKilled";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment = {std::string(kChildStorage) + "=" + storage.string()};
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {self.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // Kill it once some batches are in, well before the walk ends.
    ConnectionPool pool(storage / "catalogue.sqlite", ConnectionPool::Options{});
    const auto assets = [&] {
        std::int64_t count = 0;
        pool.read([&](Connection& db) { count = db.queryValue<std::int64_t>("SELECT COUNT(*) FROM assets").value_or(0); });
        return count;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (assets() < 30 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";
    const std::int64_t killedAt = assets();
    EXPECT_GE(killedAt, 30);
    EXPECT_LT(killedAt, kFolders * kFilesPerFolder);
    EXPECT_EQ(killedAt % 10, 0) << "whole batches only";

    pool.read([](Connection& db) {
        EXPECT_EQ(db.queryValue<std::string>("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM scans WHERE finished IS NULL"), 1);
    });
    f.catalogue().recoverInterruptedWork();
    f.options.reportIntervalSeconds = -1;
    f.engine().run(true, f.recorder());

    const LibrarySnapshot snapshot = f.catalogue().snapshot();
    EXPECT_EQ(snapshot.clips.size(), static_cast<std::size_t>(kFolders * kFilesPerFolder));
    EXPECT_EQ(assets(), kFolders * kFilesPerFolder) << "no clip twice";
    EXPECT_TRUE(f.catalogue().preparationStatus().incompleteSources.empty());
    EXPECT_TRUE(f.reports().back().scanWarnings.empty());
}

} // namespace
} // namespace quorv
