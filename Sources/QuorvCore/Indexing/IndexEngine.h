// The one indexing service of the process. A preparation run returns interrupted work to the
// queue, resolves the sources, optionally scans them (discovery), prepares every queued
// clip, and reports progress to its caller: local sources one after another first, then
// network sources two at a time. One run at a time; a second is refused with busy.
// Thread-safe: the window, agent jobs and range inspection share one engine.
#pragma once

#include "QuorvCore/Indexing/ClipPreparer.h"
#include "QuorvCore/Indexing/ClipRangeStills.h"
#include "QuorvCore/Indexing/EngineState.h"
#include "QuorvCore/Indexing/ProgressReport.h"
#include "QuorvCore/Indexing/ProgressThrottle.h"
#include "QuorvCore/Indexing/ScanBatching.h"
#include "QuorvCore/Indexing/ScanReads.h"
#include "QuorvCore/Indexing/SourceScanner.h"
#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/FileStamp.h"
#include "QuorvCore/Records/IndexProgress.h"
#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/Records/LibrarySnapshot.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

class Catalogue;
struct RunContext;

class IndexEngine {
public:
    // Receives each progress report on the run's thread (during the network phase possibly
    // on two threads at once); it must not throw. The run waits for it to return.
    using Update = ProgressUpdate;

    struct Options {
        // Seconds on a monotonic clock: the report throttle and elapsed times read it.
        ProgressThrottle::Clock uptime = ProgressThrottle::systemUptime;
        // Unforced reports go out only when more than this passed since the last report.
        double reportIntervalSeconds = 0.25;
        // How long an empty queue waits for discovery to queue more clips.
        std::chrono::milliseconds idlePause{80};
        // The listing and inspection reads of a scan.
        ScanReads reads = ScanReads::fileSystem();
        // How a scan groups its files into reconciliation writes.
        ScanBatching batching;
        // Called right after the forced report of each claimed clip, before its preparation.
        std::function<void(const Clip& claimed)> claimReported;
        // The engine's error log; the system log (category "indexing") unless replaced.
        std::function<void(const std::string& message)> log;
    };

    // An idle engine over the catalogue, which must outlive it. Touches nothing.
    IndexEngine(Catalogue& catalogue, Options options);
    explicit IndexEngine(Catalogue& catalogue);
    IndexEngine(const IndexEngine&) = delete;
    IndexEngine& operator=(const IndexEngine&) = delete;

    Catalogue& catalogue() const noexcept { return catalogue_; }
    const MediaProcessor& media() const noexcept { return media_; }

    // A copy of the progress while a run goes on, otherwise nothing.
    std::optional<IndexProgress> currentProgress() const;

    // One preparation run, with a scan of every source first when `discover` is true.
    // Throws LibraryWorkError(busy) at once while another run goes on, Cancelled when `stop`
    // is requested, or the catalogue error that ended the run. Progress goes to `update`:
    // first after the local sources were resolved (not when the run fails before), for each
    // folder listed and clip prepared (at most every 0.25 s), for each claimed clip, and last
    // at the end.
    void run(bool discover, const Update& update, std::stop_token stop = {});

    // The FileStamp of a file under the root, as one time-limited source read keyed by the
    // root (network limits for a "nas" root). Throws LibraryWorkError busy or timeout,
    // Cancelled, or the file system's error.
    FileStamp stamp(const std::filesystem::path& file, const LibraryRoot& root, std::stop_token stop) const;

    // The window's range inspection: 24 stills of the range, only its newest folder kept.
    // Runs beside preparation runs; see ClipRangeStills for its errors.
    std::vector<PreviewFrame> inspectRange(const Clip& clip, MediaTimeRange range, std::stop_token stop = {})
    {
        return ranges_.inspect(clip, range, std::move(stop));
    }
    // Agent range jobs reserve their folders through it.
    ClipRangeStills& rangeStills() noexcept { return ranges_; }

private:
    // Resolves the local sources one after another; source failures become warnings.
    std::vector<SourceFolder> resolveLocalSources(const std::vector<LibraryRoot>& roots, std::stop_token stop);
    void runLocalPhase(bool discover, const RunContext& context, const std::vector<SourceFolder>& sources,
                       std::stop_token stop);
    // Network sources in batches of two; each batch waits for both before the next starts.
    void runNetworkPhase(bool discover, const RunContext& context, const std::vector<LibraryRoot>& roots,
                         std::stop_token stop);
    // Resolves, scans and prepares one network source; every failure but Cancelled becomes
    // a warning.
    void prepareNetworkSource(const LibraryRoot& root, bool discover, const RunContext& context, std::stop_token stop);
    // The root's current record, or `fallback` when the catalogue no longer has it.
    LibraryRoot currentRecord(const LibraryRoot& fallback) const;

    Catalogue& catalogue_;
    const MediaProcessor media_{};
    const Options options_;
    const ClipPreparer::Settings preparation_;
    EngineState state_;
    ClipRangeStills ranges_{catalogue_};
};

} // namespace quorv
