/*
 * Carries out a preparation run from admission to the closing report. The run takes a snapshot and
 * the list of roots, resolves the local sources, then passes one shared context through the local
 * phase and the network phase. In both phases a scanner fills the clip queue and a preparer
 * empties it. Progress lives in the engine state, which scanners, preparers and network threads
 * edit, and one report closure delivers it. An ordinary failure of one source ends as a warning,
 * while cancellation and catalogue errors outside the per-source handling end the whole run.
 */
#include "QuorvCore/Indexing/IndexEngine.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/ProgressReport.h"
#include "QuorvCore/Indexing/ReportSnapshot.h"
#include "QuorvCore/Indexing/RunContext.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/SystemLog.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

namespace quorv {

namespace {

// Calling an empty std::function throws, so both hooks get a working default here. The log is
// empty unless the caller sets it, while uptime is empty only when the caller cleared it.
IndexEngine::Options withDefaults(IndexEngine::Options options)
{
    if (!options.uptime)
        options.uptime = ProgressThrottle::systemUptime;
    if (!options.log)
        options.log = [](const std::string& message) { logError("indexing", message); };
    return options;
}

// Marks the engine idle again when a run ends, by whatever path.
class RunAdmission {
public:
    // A refused caller throws out of the constructor, so its destructor does not run and cannot
    // mark the other, admitted run as idle.
    explicit RunAdmission(EngineState& state) : state_(state)
    {
        if (!state_.admit())
            throw LibraryWorkError(LibraryWorkError::Code::busy);
    }
    ~RunAdmission() { state_.leave(); }
    RunAdmission(const RunAdmission&) = delete;
    RunAdmission& operator=(const RunAdmission&) = delete;

private:
    EngineState& state_;
};

} // namespace

// Members are initialised in the order the header declares them, so media_ and options_ must stay
// declared before preparation_ and state_, which read them. The initialisers use options_ because
// the parameter has been moved from. The stamp closure keeps `this`, which holds only while the
// engine stays at one address; the deleted copy operations see to that.
IndexEngine::IndexEngine(Catalogue& catalogue, Options options)
    : catalogue_(catalogue),
      options_(withDefaults(std::move(options))),
      preparation_{.media = media_,
                   .idlePause = options_.idlePause,
                   .stamp = [this](const std::filesystem::path& file, const LibraryRoot& root,
                                   std::stop_token stop) { return stamp(file, root, std::move(stop)); },
                   .claimReported = options_.claimReported},
      state_(ProgressThrottle(options_.uptime, options_.reportIntervalSeconds))
{
}

IndexEngine::IndexEngine(Catalogue& catalogue) : IndexEngine(catalogue, Options{}) {}

std::optional<IndexProgress> IndexEngine::currentProgress() const
{
    return state_.currentProgress();
}

FileStamp IndexEngine::stamp(const std::filesystem::path& file, const LibraryRoot& root, std::stop_token stop) const
{
    SourceIO& io = catalogue_.sourceIO();
    // The closure holds its own copy of the path, so it does not depend on the caller's reference
    // staying alive.
    return io.read(root.id, isNetworkSource(root), io.limits().sourceReadTimeout, [file] { return stampFile(file); },
                   std::move(stop));
}

void IndexEngine::run(bool discover, const Update& update, std::stop_token stop)
{
    RunAdmission admission(state_);
    // This has to come after admission. Before it, a refused second caller could put clips back in
    // the queue that the admitted run is still preparing.
    catalogue_.recoverInterruptedWork();
    state_.beginRun();
    LibrarySnapshot initial = catalogue_.snapshot();
    // Collects the clips known before this run scans anything. The ids are copied out first
    // because the snapshot itself is moved into reportSnapshot below.
    std::unordered_set<std::string> initialAssetIDs;
    for (const Clip& clip : initial.clips)
        initialAssetIDs.insert(clip.id);
    state_.setInitialAssetIDs(std::move(initialAssetIDs));
    ReportSnapshot reportSnapshot(std::move(initial));
    const double started = state_.uptime();
    const std::vector<LibraryRoot> roots = catalogue_.roots();

    // Runs outside the try block, so a cancellation here leaves without any report; only the
    // admission is undone.
    const std::vector<SourceFolder> localSources = resolveLocalSources(roots, stop);
    // Captures locals of this call by reference. That holds because the network threads, which
    // also report through it, are joined before runNetworkPhase returns.
    const auto report = [this, &reportSnapshot, &update, started](bool force) {
        deliverProgressReport(catalogue_, state_, reportSnapshot, update, force, started);
    };
    const RunContext context{catalogue_, state_, report, options_.log};
    report(true);
    try {
        runLocalPhase(discover, context, localSources, stop);
        runNetworkPhase(discover, context, roots, stop);
    } catch (...) {
        // The closing report goes out before the exception travels on, so the caller sees the run
        // as stopped first. Unlike a normal end, this path leaves currentFolder as it was.
        state_.editProgress([](IndexProgress& progress) {
            progress.discovering = false;
            progress.running = false;
            progress.currentClip.clear();
        });
        report(true);
        throw;
    }
    state_.editProgress([](IndexProgress& progress) {
        progress.discovering = false;
        progress.running = false;
        progress.currentClip.clear();
        progress.currentFolder.clear();
    });
    report(true);
}

std::vector<SourceFolder> IndexEngine::resolveLocalSources(const std::vector<LibraryRoot>& roots, std::stop_token stop)
{
    std::vector<SourceFolder> sources;
    for (const LibraryRoot& root : roots) {
        if (isNetworkSource(root))
            continue;
        std::optional<std::filesystem::path> folder;
        try {
            // Cancellation is caught ahead of the general handler so that it ends the run instead
            // of turning into a warning for this source.
            folder = catalogue_.resolveSourceAsync(root, stop);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            state_.appendWarning(root.name + ": " + error.what());
            continue;
        }
        // A source that resolves to no folder is skipped without a warning. The record is read
        // again because the list of roots dates from before the resolving.
        if (folder)
            sources.push_back({currentRecord(root), *folder});
    }
    return sources;
}

void IndexEngine::runLocalPhase(bool discover, const RunContext& context, const std::vector<SourceFolder>& sources,
                                std::stop_token stop)
{
    // Without a scan nothing else in this phase would end discovery, so it is ended here before
    // the queue is processed.
    if (discover)
        SourceScanner(context, options_.reads, options_.batching).scan(sources, stop);
    else
        state_.endDiscovery();
    // No root id is given, in contrast to the network phase, where each source passes its own.
    ClipPreparer(context, preparation_).processQueue(std::nullopt, stop);
}

void IndexEngine::runNetworkPhase(bool discover, const RunContext& context, const std::vector<LibraryRoot>& roots,
                                  std::stop_token stop)
{
    std::vector<LibraryRoot> network;
    std::copy_if(roots.begin(), roots.end(), std::back_inserter(network), isNetworkSource);
    // Five network sources, for example, give batches starting at 0, 2 and 4 with two, two and one
    // threads; std::min keeps the last batch inside the list.
    for (std::size_t first = 0; first < network.size(); first += 2) {
        // The mutex and the failure are declared outside the inner block so that they outlive the
        // threads that use them.
        std::mutex failureMutex;
        // The first failure of the batch in order of completion; guarded by failureMutex.
        std::exception_ptr failure;
        {
            std::vector<std::jthread> batch;
            for (std::size_t index = first; index < std::min(first + 2, network.size()); ++index) {
                // The root is copied into the thread, and everything else is a reference that the
                // join keeps valid. The work listens to the run's own stop token, since the stop a
                // jthread requests on destruction would not reach it. An exception leaving the
                // thread would terminate the process, so it is stored instead.
                batch.emplace_back([&, root = network[index]] {
                    try {
                        prepareNetworkSource(root, discover, context, stop);
                    } catch (...) {
                        std::lock_guard lock(failureMutex);
                        if (!failure)
                            failure = std::current_exception();
                    }
                });
            }
        }
        // The batch's threads were joined at the end of the block above, so the failure can be
        // read without the lock. A failure does not interrupt the other source of its batch, but
        // no later batch starts.
        if (failure)
            std::rethrow_exception(failure);
    }
}

void IndexEngine::prepareNetworkSource(const LibraryRoot& root, bool discover, const RunContext& context,
                                       std::stop_token stop)
{
    try {
        const std::optional<std::filesystem::path> folder = catalogue_.resolveSourceAsync(root, stop);
        if (!folder)
            return;
        const LibraryRoot record = currentRecord(root);
        if (discover) {
            // Sets the flag again for this scan, whatever value the local phase left in it.
            state_.editProgress([](IndexProgress& progress) { progress.discovering = true; });
            SourceScanner(context, options_.reads, options_.batching).scan({{record, *folder}}, stop);
        }
        // Set before the queue is processed, with or without a scan, since an empty queue waits
        // only while discovery may still add clips.
        state_.setDiscoveryFinished(true);
        ClipPreparer(context, preparation_).processQueue(root.id, stop);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        state_.appendWarning(root.name + ": " + error.what());
    }
}

LibraryRoot IndexEngine::currentRecord(const LibraryRoot& fallback) const
{
    // Asks the catalogue anew on each call, because the run's own list was read once at the start
    // and may be out of date by now.
    const std::vector<LibraryRoot> roots = catalogue_.roots();
    const auto found =
        std::find_if(roots.begin(), roots.end(), [&](const LibraryRoot& root) { return root.id == fallback.id; });
    return found != roots.end() ? *found : fallback;
}

} // namespace quorv
