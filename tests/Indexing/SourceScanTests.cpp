// Source scans over real folders: breadth-first order and name order, what is catalogued and
// what is skipped, and the failures that make a scan incomplete (listings, inspections, a
// listing that never answers), observed through the catalogue, the reports and the log.
#include "IndexingFixture.h"

#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "TestSupport/HeldCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <mutex>
#include <stdexcept>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::IndexingFixture;

// Relative paths of the catalogued clips in the order they were first discovered.
std::vector<std::string> discoveryOrder(const fs::path& storage)
{
    // Opens the database file directly, beside the catalogue that is already open on it, because
    // the order of insertion is read from the table itself.
    ConnectionPool pool(storage / "catalogue.sqlite", ConnectionPool::Options{});
    std::vector<std::string> paths;
    pool.read([&](Connection& db) {
        // SQLite numbers a new row above the largest rowid present unless told otherwise, so this
        // sort gives the order of insertion, whatever the names. Retired clips keep their row and
        // are left out by removed=0.
        paths = db.fetchAll("SELECT relativePath FROM assets WHERE removed=0 ORDER BY rowid",
                            [](const Row& row) { return row.get<std::string>("relativePath"); });
    });
    return paths;
}

// Keeps the order and the duplicates of the input, so callers can compare both the text and the
// number of log lines. Without a match the result is empty.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return found;
}

// Looks for the root's id among the sources the catalogue itself reports as incomplete, so it
// tells what the last scan recorded, not what the scan returned.
bool incomplete(Catalogue& catalogue, const std::string& rootID)
{
    const std::vector<std::string> ids = catalogue.preparationStatus().incompleteSources;
    return std::find(ids.begin(), ids.end(), rootID) != ids.end();
}

TEST(SourceScan, WalksBreadthFirstInNameOrderAndCataloguesOnlyVisibleVideoFiles)
{
    // The storage folder lies inside the source, under a name that is not hidden.
    IndexingFixture f("Footage/Library");
    // Each name tries one rule: extensions in any case count, while a further suffix (d.mov.part),
    // a bare "mov", a leading dot, a hidden folder and the storage folder keep a file out.
    for (const char* file : {"clip10.mov", "clip2.mov", "A.MOV", "b.Mp4", "c.m4v", "d.mov.part", "mov", ".x.mov",
                             ".hidden/h.mov", "sub1/s1.mov", "sub1/deep/d.mov", "sub2/s2.mov", "Library/inside.mov"})
        f.writeFile(std::string("Footage/") + file);
    // A followed directory link would bring this file in as linked/o.mov.
    f.writeFile("outside/o.mov");
    // The relative target resolves from the link's own folder, so the link is valid and leads to
    // Footage/A.MOV. It is missing from the result because it is a link, not because it is broken.
    fs::create_symlink("A.MOV", f.path("Footage/link.mov"));
    fs::create_directory_symlink(f.path("outside"), f.path("Footage/linked"));
    // The folder order below is gathered from progress reports, so a report for each folder has to
    // get through.
    f.options.reportIntervalSeconds = -1;
    f.connect("Footage");

    f.engine().run(true, f.recorder());

    // The order ignores case (A, b, c) and compares digits as numbers, so clip2 comes before
    // clip10. sub2/s2.mov precedes sub1/deep/d.mov because a level is finished before the next one
    // begins.
    EXPECT_EQ(discoveryOrder(f.catalogue().storageURL()),
              (std::vector<std::string>{"A.MOV", "b.Mp4", "c.m4v", "clip2.mov", "clip10.mov", "sub1/s1.mov",
                                        "sub2/s2.mov", "sub1/deep/d.mov"}));
    // Reports name the source by its folder name and deeper folders by their relative path.
    // Hidden, linked and storage folders must not even be listed, which the catalogue alone would
    // not show.
    std::vector<std::string> listed;
    for (const IndexProgress& report : f.reports())
        if (report.discovering && !report.currentFolder.empty())
            listed.push_back(report.currentFolder);
    EXPECT_EQ(listed, (std::vector<std::string>{"Footage", "sub1", "sub2", "sub1/deep"}));
    std::vector<std::string> folders;
    const LibrarySnapshot snapshot = f.catalogue().snapshot();
    for (const LibraryDirectory& directory : snapshot.directories)
        folders.push_back(directory.relativePath);
    // Only the set of folders matters here, so it is sorted before comparing. The source itself
    // appears with an empty relative path.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"", "sub1", "sub1/deep", "sub2"}));
    EXPECT_EQ(f.reports().back().discovered, 8);
    EXPECT_TRUE(f.reports().back().scanWarnings.empty());
}

TEST(SourceScan, AFailedListingMakesTheScanIncompleteAndRetiresNothing)
{
    // The second round is the control: with the same file deleted and every listing working, a.mov
    // is retired. Without it, a scan that never retires anything would pass.
    for (const bool refuseListing : {true, false}) {
        SCOPED_TRACE(refuseListing ? "sub folder unreadable" : "every folder readable");
        IndexingFixture f;
        f.writeFile("Footage/a.mov");
        f.writeFile("Footage/sub/b.mov");
        // Held by shared pointer, so copies of the reading function see the flag change between
        // the two scans.
        auto refusing = std::make_shared<std::atomic<bool>>(false);
        const fs::path sub = f.path("Footage/sub");
        f.options.reads.list = [refusing, sub, list = ScanReads::fileSystem().list](const fs::path& folder) {
            if (*refusing && folder == sub)
                throw std::runtime_error("listing refused");
            return list(folder);
        };
        const LibraryRoot root = f.connect("Footage");
        f.engine().run(true, f.recorder());
        // Must hold before the deletion, or the control round would find a.mov absent without any
        // retirement.
        ASSERT_TRUE(f.clipAt("a.mov"));

        // The file goes from the top folder, which is still listed without error. The failure in
        // sub must therefore protect clips of the whole source, not just those below sub.
        fs::remove(f.path("Footage/a.mov"));
        *refusing = refuseListing;
        f.engine().run(true, f.recorder());

        EXPECT_EQ(f.clipAt("a.mov").has_value(), refuseListing);
        EXPECT_TRUE(f.clipAt("sub/b.mov"));
        EXPECT_EQ(incomplete(f.catalogue(), root.id), refuseListing);
        const std::vector<std::string> warnings = f.reports().back().scanWarnings;
        // The warning names the folder, while the log line carries only the error's text.
        const std::vector<std::string> logged = linesStartingWith(f.logLines(), "Cannot enumerate directory: ");
        if (refuseListing) {
            EXPECT_EQ(warnings, std::vector<std::string>{"Could not read sub: listing refused"});
            EXPECT_EQ(logged, std::vector<std::string>{"Cannot enumerate directory: listing refused"});
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_TRUE(logged.empty());
        }
    }
}

TEST(SourceScan, ASourceGoneAfterItsLastListingIsIncompleteAndRetiresNothing)
{
    IndexingFixture f;
    f.writeFile("Footage/a.mov");
    f.writeFile("Footage/sub/b.mov");
    auto unplug = std::make_shared<std::atomic<bool>>(false);
    const fs::path source = f.path("Footage");
    const fs::path moved = f.path("Elsewhere");
    // The source goes right after its last entry was inspected.
    f.options.reads.inspect = [=, inspect = ScanReads::fileSystem().inspect](const fs::path& entry) {
        // The real inspection runs first, so the entry itself succeeds. b.mov is the last one
        // because sub is walked after the files of the top folder.
        EntryInspection inspection = inspect(entry);
        if (*unplug && entry.filename() == "b.mov")
            fs::rename(source, moved);
        return inspection;
    };
    const LibraryRoot root = f.connect("Footage");
    f.engine().run(true, f.recorder());
    // Gives the second scan something to retire: a.mov would disappear if the scan counted as
    // complete.
    fs::remove(f.path("Footage/a.mov"));

    *unplug = true;
    f.engine().run(true, f.recorder());

    // This is the only warning, as no listing or inspection failed. The loss can only be noticed
    // by a check of the source after the walk.
    EXPECT_EQ(f.reports().back().scanWarnings,
              std::vector<std::string>{"Source disconnected during refresh: Footage"});
    EXPECT_TRUE(f.clipAt("a.mov"));
    EXPECT_TRUE(incomplete(f.catalogue(), root.id));
    EXPECT_FALSE(f.catalogue().roots()[0].available);
}

TEST(SourceScan, AnEntryGoneBetweenListingAndInspectionIsAFailedInspection)
{
    IndexingFixture f;
    f.writeFile("Footage/gone.mov");
    f.writeFile("Footage/kept.mov");
    const fs::path gone = f.path("Footage/gone.mov");
    // The file is removed after the listing has returned its name, so the walk goes on to inspect
    // a path that no longer exists. Removing it again would be harmless, as fs::remove just
    // returns false then.
    f.options.reads.list = [=, list = ScanReads::fileSystem().list](const fs::path& folder) {
        std::vector<fs::path> entries = list(folder);
        fs::remove(gone);
        return entries;
    };
    const LibraryRoot root = f.connect("Footage");

    f.engine().run(true, f.recorder());

    const std::vector<std::string> warnings = f.reports().back().scanWarnings;
    ASSERT_EQ(warnings.size(), 1u);
    // Only the beginning is compared, because the rest is the system's error text.
    EXPECT_TRUE(warnings[0].starts_with("Could not inspect gone.mov: ")) << warnings[0];
    EXPECT_EQ(linesStartingWith(f.logLines(), "Cannot inspect file: ").size(), 1u);
    EXPECT_TRUE(incomplete(f.catalogue(), root.id));
    EXPECT_FALSE(f.clipAt("gone.mov"));
    EXPECT_TRUE(f.clipAt("kept.mov"));
}

TEST(SourceScan, EntryWarningsStopAtOneHundredWhileEveryFailureIsLogged)
{
    IndexingFixture f;
    // Zero-padded numbers make name order equal to counting order, so warning i below belongs to
    // file i.
    for (int i = 0; i < 150; ++i)
        f.writeFile(fmt::format("Footage/bad{:03d}.mov", i));
    f.writeFile("Footage/good.mov");
    // An empty folder is enough, since its listing is refused. Being walked after the files of the
    // top folder, it adds its warning last.
    f.folder("Footage/zsub");
    const fs::path zsub = f.path("Footage/zsub");
    const ScanReads system = ScanReads::fileSystem();
    f.options.reads.inspect = [inspect = system.inspect](const fs::path& entry) {
        if (entry.filename().string().starts_with("bad"))
            throw std::runtime_error("inspection refused");
        return inspect(entry);
    };
    f.options.reads.list = [zsub, list = system.list](const fs::path& folder) {
        if (folder == zsub)
            throw std::runtime_error("listing refused");
        return list(folder);
    };
    const LibraryRoot root = f.connect("Footage");

    f.engine().run(true, f.recorder());

    const std::vector<std::string> warnings = f.reports().back().scanWarnings;
    // 150 failed inspections give 100 warnings, and the refused listing adds one more. Files
    // bad100 to bad149 show up only in the log.
    ASSERT_EQ(warnings.size(), 101u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(warnings[i], fmt::format("Could not inspect bad{:03d}.mov: inspection refused", i));
    // A listing warning is not capped.
    EXPECT_EQ(warnings[100], "Could not read zsub: listing refused");
    const std::vector<std::string> lines = f.logLines();
    EXPECT_EQ(linesStartingWith(lines, "Cannot inspect file: "),
              std::vector<std::string>(150, "Cannot inspect file: inspection refused"));
    EXPECT_EQ(linesStartingWith(lines, "Cannot enumerate directory: "),
              std::vector<std::string>{"Cannot enumerate directory: listing refused"});
    EXPECT_TRUE(incomplete(f.catalogue(), root.id));
    EXPECT_TRUE(f.clipAt("good.mov"));
    EXPECT_EQ(f.reports().back().discovered, 1);
}

TEST(SourceScan, AListingThatNeverAnswersInterruptsTheSource)
{
    SourceIO::Limits limits = IndexingFixture::shortLimits();
    // The listing held at the gate runs into this limit, while the listing of the top folder has
    // to finish within it.
    limits.sourceReadTimeout = std::chrono::milliseconds(300);
    IndexingFixture f("Storage", limits);
    f.writeFile("Footage/a.mov");
    f.writeFile("Footage/sub1/b.mov");
    f.writeFile("Footage/sub2/c.mov");
    // The held listing outlives the scan's wait for it, so the gate, the mutex and the list are
    // shared with the function instead of being borrowed from the test's stack.
    auto release = std::make_shared<test::Gate>();
    auto listedMutex = std::make_shared<std::mutex>();
    auto listed = std::make_shared<std::vector<std::string>>();
    f.options.reads.list = [release, listedMutex, listed, list = ScanReads::fileSystem().list](const fs::path& folder) {
        {
            // The lock ends with this block, before the wait at the gate; a held listing must not
            // block others that record their folder.
            std::lock_guard lock(*listedMutex);
            listed->push_back(folder.filename().string());
        }
        if (folder.filename() == "sub1")
            release->waitFor();
        return list(folder);
    };
    const LibraryRoot root = f.connect("Footage");

    f.engine().run(true, f.recorder());
    // Opened only after the scan has returned, which shows that the scan did not wait for the
    // answer. The held call can then finish.
    release->open();

    const std::string timeout = "This operation took too long. Reconnect the source and retry.";
    // Unlike a refused listing, a timeout counts against the whole source: the folder's warning is
    // followed by one for the disconnected source.
    EXPECT_EQ(f.reports().back().scanWarnings,
              (std::vector<std::string>{"Could not read sub1: " + timeout, "Source disconnected during refresh: Footage"}));
    EXPECT_EQ(linesStartingWith(f.logLines(), "Cannot enumerate directory: "),
              std::vector<std::string>{"Cannot enumerate directory: " + timeout});
    {
        std::lock_guard lock(*listedMutex);
        // sub2 is absent because the walk stopped at sub1 instead of trying the next folder.
        EXPECT_EQ(*listed, (std::vector<std::string>{"Footage", "sub1"}));
    }
    // What was found before the interruption stays in the catalogue.
    EXPECT_TRUE(f.clipAt("a.mov"));
    EXPECT_TRUE(incomplete(f.catalogue(), root.id));
    EXPECT_FALSE(f.catalogue().roots()[0].available);
    EXPECT_EQ(f.catalogue().roots()[0].connectionState, "offline");
}

} // namespace
} // namespace quorv
