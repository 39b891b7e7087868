/*
 * Turns claimed clips into finished still folders, with errors deciding what becomes of each clip.
 * processQueue claims and loops, handleClaimed gives the clip a staging folder and translates
 * whatever prepare throws into a release, a failure or the end of the queue, and prepare does the
 * reading, checking and moving. The clip is checked before the slow extraction and again after it,
 * because file and catalogue can both change meanwhile. The folder must be in place before the
 * catalogue is told the clip is complete, and older revisions go only after that.
 */
#include "QuorvCore/Indexing/ClipPreparer.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Indexing/EngineState.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/StoppableSleep.h"
#include "QuorvCore/Support/Uuid.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace quorv {

namespace {

// The staging folder of one clip, deleted when the clip's handling ends however it ends
// (after a successful move nothing is left to delete).
class StagingFolder {
public:
    explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {}
    // Uses the error_code overload because an exception leaving a destructor would end the
    // program. A path that was never created, or was already renamed away, is not an error for
    // remove_all.
    ~StagingFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the first owner still writes to it.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// True for errors that concern the source rather than the clip: the next clip of the same source
// would probably meet them too, so the clip is not marked as failed.
bool endsSourceQueue(const std::exception& error)
{
    const auto* work = dynamic_cast<const LibraryWorkError*>(&error);
    return work && (work->code() == LibraryWorkError::Code::timeout || work->code() == LibraryWorkError::Code::busy);
}

bool isTimeout(const std::exception& error)
{
    const auto* work = dynamic_cast<const LibraryWorkError*>(&error);
    return work && work->code() == LibraryWorkError::Code::timeout;
}

// Replaces whatever sits at the final folder by the staging folder, in one rename.
void moveIntoPlace(const std::filesystem::path& staging, const std::filesystem::path& finalFolder)
{
    // The parent must exist before the rename, which does not create folders. symlink_status looks
    // at the entry itself, so a dangling link counts as present, and remove_all deletes the link
    // and not its target. The removal is needed because a rename onto a folder with content fails.
    std::filesystem::create_directories(finalFolder.parent_path());
    if (std::filesystem::exists(std::filesystem::symlink_status(finalFolder)))
        std::filesystem::remove_all(finalFolder);
    std::filesystem::rename(staging, finalFolder);
}

// Deletes the folders of the clip's other revisions; entries not named "r…" stay.
void removeOtherRevisions(const std::filesystem::path& finalFolder)
{
    // Names are collected first and deleted afterwards, so the folder does not change under its
    // iterator. With a final folder "r4", entries "r3" and "r5" are deleted.
    const std::string keep = finalFolder.filename().string();
    std::vector<std::filesystem::path> others;
    for (const auto& entry : std::filesystem::directory_iterator(finalFolder.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name != keep && name.starts_with('r'))
            others.push_back(entry.path());
    }
    for (const auto& other : others) {
        std::error_code ignored;
        std::filesystem::remove_all(other, ignored);
    }
}

// Stands in for a root that is gone from the catalogue: the clip then fails.
LibraryRoot rootWithID(const std::string& id)
{
    LibraryRoot root;
    root.id = id;
    return root;
}

} // namespace

// Both arguments are kept as references, so the context and the settings must outlive this object.
ClipPreparer::ClipPreparer(const RunContext& context, const Settings& settings) : context_(context), settings_(settings) {}

void ClipPreparer::processQueue(const std::optional<std::string>& rootID, std::stop_token stop)
{
    for (;;) {
        throwIfCancelled(stop);
        // Without a root ID the second argument is true, which limits the claim to local sources.
        const std::optional<Clip> claimed = context_.catalogue.claimNext(rootID, !rootID.has_value());
        if (!claimed) {
            // An empty queue ends the work only once discovery is finished, since a scan still
            // under way may queue more clips. Otherwise the loop pauses and starts again at the
            // cancellation check.
            if (context_.state.discoveryFinished())
                return;
            sleepUnlessStopped(settings_.idlePause, stop);
            continue;
        }
        if (!handleClaimed(*claimed, stop))
            return;
    }
}

bool ClipPreparer::handleClaimed(const Clip& clip, std::stop_token stop)
{
    Catalogue& catalogue = context_.catalogue;
    const std::vector<LibraryRoot> roots = catalogue.roots();
    const auto found = std::find_if(roots.begin(), roots.end(), [&](const LibraryRoot& root) { return root.id == clip.rootID; });
    // A missing root gets a substitute carrying only the ID, so the code below can run. The error
    // for it is thrown inside the try block, which sends the clip through the ordinary failure
    // path.
    const LibraryRoot root = found != roots.end() ? *found : rootWithID(clip.rootID);
    const std::filesystem::path file = std::filesystem::path(root.path) / clip.relativePath;

    // Progress is edited before the report, so the report already names this clip.
    context_.state.editProgress([&](IndexProgress& progress) {
        progress.currentClip = clip.name();
        progress.currentFolder = clip.directory.empty() ? root.name : clip.directory;
    });
    context_.report(true);
    if (settings_.claimReported)
        settings_.claimReported(clip);

    // Declared outside the try block, so the folder still exists while the handlers run and is
    // deleted on each return or throw after them.
    StagingFolder staging(catalogue.storageURL() / (".pending-" + makeUUID()));
    Outcome outcome = Outcome::completed;
    try {
        if (found == roots.end())
            throw ContentAccessError(ContentAccessError::Code::sourceOffline);
        outcome = prepare(clip, root, file, staging.path(), stop);
    } catch (const std::exception& error) {
        // Any error that arrives after a stop request counts as cancellation. A read broken off by
        // the stop would otherwise mark a sound clip as failed.
        if (dynamic_cast<const Cancelled*>(&error) || stop.stop_requested()) {
            catalogue.release(clip);
            throw Cancelled();
        }
        // A time-out also marks the root as unavailable, while a busy source keeps its
        // availability. Either way the clip is released for a later run and false ends this queue.
        if (endsSourceQueue(error)) {
            if (isTimeout(error))
                catalogue.setAvailability(root.id, false, std::nullopt);
            catalogue.release(clip);
            context_.state.appendWarning(root.name + ": " + error.what());
            return false;
        }
        // The outcome is still completed here, so a failed clip skips the stale branch, gets its
        // report and lets the queue go on.
        catalogue.fail(clip, error.what());
        context_.log(std::string("Preview preparation failed: ") + error.what());
    }
    if (outcome == Outcome::stale) {
        // The clip moved on between the move and the completion: its folder is not wanted.
        std::error_code ignored;
        std::filesystem::remove_all(catalogue.storageURL() / "previews" / clip.id / ("r" + std::to_string(clip.revision)),
                                    ignored);
        catalogue.release(clip);
        return true;
    }
    context_.report(false);
    return true;
}

ClipPreparer::Outcome ClipPreparer::prepare(const Clip& clip, const LibraryRoot& root, const std::filesystem::path& file,
                                            const std::filesystem::path& staging, std::stop_token stop)
{
    Catalogue& catalogue = context_.catalogue;
    SourceIO& io = catalogue.sourceIO();
    catalogue.requirePreparation(clip);
    requireUnchangedFile(clip, root, file, stop);

    double duration = clip.duration;
    // Written as a negated comparison so that NaN also leads to a metadata read, as 0 does. The
    // clip is a const copy that keeps its old duration, so the new value travels in the local
    // variable.
    if (!(clip.duration > 0)) {
        const MediaMetadata metadata = io.mediaRead(
            root.id, io.limits().metadataTimeout,
            [media = settings_.media, file](std::stop_token readStop) { return media.metadata(file, readStop); }, stop);
        catalogue.saveMetadata(metadata, clip);
        duration = metadata.duration;
    }

    // For clip "abc" at revision 3 this is "previews/abc/r3", the place the staging folder is
    // moved to below.
    const std::string relativeOutput = "previews/" + clip.id + "/r" + std::to_string(clip.revision);
    // The still extraction may outlive this call by a moment after a time-out; it only
    // reads the catalogue, which outlives every preparation.
    std::function<void()> verify = [catalogue = &catalogue, clip] { catalogue->requirePreparation(clip); };
    // The lambda captures copies, so a read that outlives this call does not touch its locals. The
    // empty range asks for stills of the whole clip.
    const std::vector<PreviewFrame> frames = io.mediaRead(
        root.id, io.limits().previewTimeout,
        [media = settings_.media, file, id = clip.id, duration, staging, relativeOutput, verify](std::stop_token readStop) {
            return media.previews(file, id, duration, staging, relativeOutput, std::nullopt, kStillCount, verify, readStop);
        },
        stop);
    throwIfCancelled(stop);
    // Repeats the check made at the start: stills taken while the file was being replaced, or for
    // a revision that has since moved on, must not be moved into place.
    requireUnchangedFile(clip, root, file, stop);
    const std::optional<Clip> working = catalogue.workingClip(clip.id);
    if (!working || working->revision != clip.revision)
        throw ContentAccessError(ContentAccessError::Code::sourceChanged);

    const std::filesystem::path finalFolder = catalogue.storageURL() / relativeOutput;
    // Files go first and the record second, so a clip recorded as complete already has its folder.
    // When complete refuses, the caller deletes the folder just moved.
    moveIntoPlace(staging, finalFolder);
    if (!catalogue.complete(clip, frames))
        return Outcome::stale;
    context_.state.editProgress([](IndexProgress& progress) { ++progress.processedThisRun; });
    // Runs last, so the stills of the earlier revision stay on disk until the new ones are
    // recorded.
    removeOtherRevisions(finalFolder);
    return Outcome::completed;
}

void ClipPreparer::requireUnchangedFile(const Clip& clip, const LibraryRoot& root, const std::filesystem::path& file,
                                        std::stop_token stop) const
{
    if (!settings_.stamp(file, root, stop).matches(clip))
        throw ContentAccessError(ContentAccessError::Code::sourceChanged);
}

} // namespace quorv
