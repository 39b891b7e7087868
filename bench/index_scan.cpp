// Scan and reconciliation of a large source: a tree of small video-named files in many
// folders, scanned once into an empty catalogue and then again unchanged, next to two bounds
// measured in the same run on the same tree: a plain readdir + lstat walk, and that walk
// plus one SQLite write transaction per file. Bounds: a first scan at most 2 times the second
// bound and at most 8 s (100,000 files), a rescan at most 1.5 times the second bound. A
// breakdown then shows where the scan's time goes: the file-system work inside its reads, the
// hand-off of each read to the source-read governor, and the reconciliation writes (in the
// scan's batches). A third scan, into an empty catalogue again, reports its progress as a run
// does, each report's snapshot kept by the callback: reports take at most 20 % of its time.
//
// Usage: bench_index_scan [folders [files-per-folder [work-folder]]] (default 1000 100 /tmp)
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "QuorvCore/Indexing/EngineState.h"
#include "QuorvCore/Indexing/ProgressReport.h"
#include "QuorvCore/Indexing/ReportSnapshot.h"
#include "QuorvCore/Indexing/RunContext.h"
#include "QuorvCore/Indexing/SourceScanner.h"
#include "QuorvCore/SourceAccess/FileStamping.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double timed(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

void makeTree(const fs::path& source, int folders, int filesPerFolder)
{
    for (int folder = 0; folder < folders; ++folder) {
        const fs::path dir = source / ("folder-" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < filesPerFolder; ++file)
            std::ofstream(dir / ("clip-" + std::to_string(file) + ".mov")) << file;
    }
}

// Visits every entry below `folder` with readdir and lstat; calls `onFile` for each file.
void plainWalk(const std::string& folder, const std::function<void(const std::string&, const struct stat&)>& onFile)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        throw std::runtime_error("cannot open " + folder);
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            subfolders.push_back(path);
        else if (S_ISREG(info.st_mode))
            onFile(path, info);
    }
    closedir(dir);
    for (const std::string& sub : subfolders)
        plainWalk(sub, onFile);
}

// One scan of the source through the engine's scanner, as a run's discovery makes it. With
// `keep`, every report the throttle lets through reads its snapshot and hands it to `keep`, as
// a run reports to the application; the time spent in reports is added to `inReports`.
double scanOnce(quorv::Catalogue& catalogue, const quorv::LibraryRoot& root, const fs::path& folder,
                const quorv::ScanReads& reads, const quorv::ProgressUpdate& keep = nullptr, double* inReports = nullptr)
{
    quorv::EngineState state(quorv::ProgressThrottle(quorv::ProgressThrottle::systemUptime, 0.25));
    const double started = state.uptime();
    quorv::ReportSnapshot reportSnapshot(catalogue.snapshot());
    const auto report = [&](bool force) {
        if (!keep)
            return;
        const auto start = Clock::now();
        quorv::deliverProgressReport(catalogue, state, reportSnapshot, keep, force, started);
        *inReports += secondsSince(start);
    };
    const quorv::RunContext context{catalogue, state, report, [](const std::string& line) {
                                        std::fprintf(stderr, "%s\n", line.c_str());
                                    }};
    quorv::SourceScanner scanner(context, reads);
    return timed([&] { scanner.scan({{root, folder}}, {}); });
}

} // namespace

int main(int argc, char** argv)
{
    const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int filesPerFolder = argc > 2 ? std::atoi(argv[2]) : 100;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    const fs::path work = base / ("quorv-index-scan-" + std::to_string(::getpid()));
    const fs::path source = work / "Source";
    const long files = static_cast<long>(folders) * filesPerFolder;

    std::printf("tree: %d folders x %d files = %ld files under %s\n", folders, filesPerFolder, files, work.c_str());
    std::printf("  made in %.2f s\n", timed([&] { makeTree(source, folders, filesPerFolder); }));

    long walked = 0;
    const double walk = timed([&] { plainWalk(source, [&](const std::string&, const struct stat&) { ++walked; }); });

    double walkAndWrite = 0;
    {
        quorv::ConnectionPool pool(work / "bound.sqlite", quorv::ConnectionPool::Options{});
        pool.write([](quorv::Connection& db) {
            db.execute("CREATE TABLE files(path TEXT PRIMARY KEY, inode INTEGER, size INTEGER, modified REAL)");
        });
        walkAndWrite = timed([&] {
            plainWalk(source, [&](const std::string& path, const struct stat& info) {
                pool.write([&](quorv::Connection& db) {
                    db.execute("INSERT OR REPLACE INTO files VALUES(?,?,?,?)", path,
                               static_cast<std::int64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                               static_cast<double>(info.st_mtim.tv_sec));
                });
            });
        });
    }

    quorv::Catalogue catalogue(work / "Storage");
    const quorv::LibraryRoot root = catalogue.addRoot(source);
    const fs::path folder = root.path;

    // The file-system work inside the scan's reads, summed over all reads.
    std::atomic<std::int64_t> readNanoseconds{0};
    std::atomic<long> readCount{0};
    const quorv::ScanReads system = quorv::ScanReads::fileSystem();
    auto measured = [&](auto operation) {
        return [&, operation](const fs::path& path) {
            const auto start = Clock::now();
            auto result = operation(path);
            readNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            ++readCount;
            return result;
        };
    };
    const quorv::ScanReads reads{measured(system.list), measured(system.inspect)};

    const double firstScan = scanOnce(catalogue, root, folder, reads);
    const double firstReads = static_cast<double>(readNanoseconds.exchange(0)) / 1e9;
    const long firstReadCount = readCount.exchange(0);
    const double rescan = scanOnce(catalogue, root, folder, reads);
    const double rescanReads = static_cast<double>(readNanoseconds.exchange(0)) / 1e9;

    // A first scan into a third catalogue whose reports keep their snapshots, as the
    // application's model does.
    double reported = 0, inReports = 0, inKeeping = 0;
    long reports = 0;
    {
        quorv::Catalogue reportedCatalogue(work / "Reported");
        const quorv::LibraryRoot reportedRoot = reportedCatalogue.addRoot(source);
        quorv::LibrarySnapshot kept;
        const quorv::ProgressUpdate keep = [&](const quorv::LibrarySnapshot& snapshot, const quorv::IndexProgress&) {
            // A new copy each time, the one before freed: the model's hand-over to its thread.
            const auto start = Clock::now();
            kept = quorv::LibrarySnapshot(snapshot);
            inKeeping += secondsSince(start);
            ++reports;
        };
        reported = scanOnce(reportedCatalogue, reportedRoot, reportedRoot.path, system, keep, &inReports);
    }

    // The governor's hand-off alone: the same number of reads doing nothing.
    quorv::SourceIO& io = catalogue.sourceIO();
    const double handOff = timed([&] {
        for (long i = 0; i < firstReadCount; ++i)
            io.read(root.id, false, io.limits().sourceReadTimeout, [] { return 0; }, {});
    });

    // The reconciliation writes alone, into a second catalogue: the first scan's and a rescan's.
    double reconcileFirst = 0, reconcileAgain = 0;
    {
        std::vector<quorv::DiscoveredFile> stamps;
        plainWalk(folder, [&](const std::string& path, const struct stat&) {
            stamps.push_back({path.substr(folder.string().size() + 1), quorv::stampFile(path)});
        });
        quorv::Catalogue replay(work / "Replay");
        const quorv::LibraryRoot replayRoot = replay.addRoot(source);
        auto reconcileAll = [&] {
            const std::string scanID = replay.beginScan(replayRoot.id);
            const std::size_t batch = quorv::ScanBatching{}.maxFiles;
            for (std::size_t first = 0; first < stamps.size(); first += batch)
                replay.discoverBatch(replayRoot.id,
                                     std::span(stamps).subspan(first, std::min(batch, stamps.size() - first)), scanID);
            replay.finishScan(replayRoot.id, scanID, true);
        };
        reconcileFirst = timed(reconcileAll);
        reconcileAgain = timed(reconcileAll);
    }

    std::printf("bound 1, readdir + lstat walk:                 %8.2f s (%ld files)\n", walk, walked);
    std::printf("bound 2, walk + one write transaction per file: %7.2f s\n", walkAndWrite);
    std::printf("first scan into an empty catalogue:            %8.2f s  (%.2fx bound 2; bounds 2x and 8 s)\n",
                firstScan, firstScan / walkAndWrite);
    std::printf("rescan, nothing changed:                       %8.2f s  (%.2fx bound 2; bound 1.5x)\n", rescan,
                rescan / walkAndWrite);
    std::printf("first scan whose reports keep their snapshots: %8.2f s  (%ld reports, %.2f s = %.0f %% in reports; "
                "bound 20 %%)\n",
                reported, reports, inReports, inReports / reported * 100);
    std::printf("  of which the callback copying the snapshot:  %8.2f s\n", inKeeping);
    std::printf("where the first scan's time goes:\n");
    std::printf("  file-system work inside %ld reads:           %8.2f s\n", firstReadCount, firstReads);
    std::printf("  governor hand-off of as many empty reads:    %8.2f s (%.1f us per read)\n", handOff,
                handOff / static_cast<double>(firstReadCount) * 1e6);
    std::printf("  reconciliation writes alone:                 %8.2f s (rescan: %.2f s)\n", reconcileFirst,
                reconcileAgain);
    std::printf("  rest (difference of the above; noisy):      %8.2f s\n",
                firstScan - firstReads - handOff - reconcileFirst);
    std::printf("  rescan's file-system work:                   %8.2f s\n", rescanReads);

    fs::remove_all(work);
    return 0;
}
