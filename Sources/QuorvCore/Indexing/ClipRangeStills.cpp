/*
 * Extracts stills for a stretch of a clip and swaps them into the storage folder. inspect
 * validates, extracts into a staging folder, checks the source again, renames the folder and then
 * clears the clip's other range folders. The set of reserved names, guarded by the mutex, links
 * separate inspections: reserveFolder adds a name before the folder exists, and the clean-up
 * spares names in the set. The mutex is held only to change or copy the set, not during file work.
 */
#include "QuorvCore/Indexing/ClipRangeStills.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/Uuid.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quorv {

namespace fs = std::filesystem;

namespace {

// Reserved names and the entries listed by the clean-up are compared as strings, so both must be
// built from this same prefix.
constexpr const char* kRangesFolder = "ranges";

bool isValidRange(const MediaTimeRange& range, double duration)
{
    return std::isfinite(range.lower) && std::isfinite(range.upper) && range.lower >= 0 &&
           range.lower < range.upper && range.upper <= duration;
}

// Removes the staging folder on every way out of an inspection; a failure is ignored.
class StagingFolder {
public:
    explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
    ~StagingFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

ClipRangeStills::ClipRangeStills(Catalogue& catalogue, Options options)
    : catalogue_(catalogue), options_(std::move(options))
{
}

// The UUID keeps two inspections of the same revision in separate folders.
std::string ClipRangeStills::folderName(const Clip& clip) const
{
    return std::string(kRangesFolder) + "/" + clip.id + "/" + std::to_string(clip.revision) + "-" + makeUUID();
}

std::string ClipRangeStills::reserveFolder(const Clip& clip)
{
    std::string folder = folderName(clip);
    std::lock_guard lock(mutex_);
    reserved_.insert(folder);
    return folder;
}

void ClipRangeStills::releaseFolder(const std::string& relativePath)
{
    {
        std::lock_guard lock(mutex_);
        // Only a name still reserved is deleted, so a second release, or a path that was not
        // reserved, changes nothing on disk.
        if (reserved_.erase(relativePath) == 0)
            return;
    }
    std::error_code ignored;
    fs::remove_all(catalogue_.storageURL() / relativePath, ignored);
}

// The folder name is not reserved, so the next inspection of this clip to complete deletes these
// stills.
std::vector<PreviewFrame> ClipRangeStills::inspect(const Clip& clip, MediaTimeRange range, std::stop_token stop)
{
    return inspect(clip, range, folderName(clip), std::move(stop));
}

std::vector<PreviewFrame> ClipRangeStills::inspect(const Clip& clip, MediaTimeRange range,
                                                  const std::string& reservedFolder, std::stop_token stop)
{
    catalogue_.requireClip(clip.id, clip.revision);
    if (!isValidRange(range, clip.duration))
        throw LibraryError(LibraryError::Code::invalidRange);

    std::optional<LibraryRoot> root;
    for (LibraryRoot& candidate : catalogue_.roots()) {
        if (candidate.id == clip.rootID && candidate.available) {
            root = std::move(candidate);
            break;
        }
    }
    if (!root)
        throw LibraryError(LibraryError::Code::unreadableVideo);
    const bool network = root->sourceType == "nas";

    const fs::path file = catalogue_.playableURL(clip, stop);
    const fs::path storage = catalogue_.storageURL();
    const fs::path destination = storage / reservedFolder;
    // Created before the extraction, so each later throw removes the partial output. After the
    // rename its path no longer exists and the destructor finds nothing.
    const StagingFolder staging(storage / (".pending-" + makeUUID()));

    SourceIO& io = catalogue_.sourceIO();
    std::vector<PreviewFrame> frames = io.mediaRead(
        root->id, io.limits().previewTimeout,
        [this, file, clip, range, output = staging.path(), relative = reservedFolder](std::stop_token readStop) {
            // The reference is to the copy of the clip held by the enclosing lambda, not to the
            // caller's clip, so it stays valid while previews runs. The captured this means the
            // object must outlive the extraction.
            const auto verify = [this, &clip] {
                catalogue_.requireClip(clip.id, clip.revision);
                if (options_.afterClipCheck)
                    options_.afterClipCheck();
            };
            return media_.previews(file, clip.id, clip.duration, output, relative, range, kStillCount, verify,
                                   readStop);
        },
        stop);
    throwIfCancelled(stop);

    // The stamp is taken after the extraction, so a file replaced while stills were being read is
    // noticed. The catalogue check follows it, as the last test before anything is moved.
    const FileStamp stamp = io.read(root->id, network, io.limits().sourceReadTimeout,
                                    [file] { return stampFile(file); }, stop);
    if (!stamp.matches(clip))
        throw ContentAccessError(ContentAccessError::Code::sourceChanged);
    catalogue_.requireClip(clip.id, clip.revision);

    fs::create_directories(destination.parent_path());
    // A rename onto a folder with content fails, so an earlier result under the same reserved name
    // is removed first.
    if (fs::exists(fs::symlink_status(destination)))
        fs::remove_all(destination);
    fs::rename(staging.path(), destination);

    // Runs after the rename, so a failed inspection leaves the previous stills alone.
    removeOtherFolders(clip, reservedFolder);
    return frames;
}

void ClipRangeStills::removeOtherFolders(const Clip& clip, const std::string& destination)
{
    const std::string clipFolder = std::string(kRangesFolder) + "/" + clip.id;
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(catalogue_.storageURL() / clipFolder))
        entries.push_back(clipFolder + "/" + entry.path().filename().string());

    // Read after listing: a folder that existed when listed was reserved before it was made.
    std::set<std::string> keep;
    {
        std::lock_guard lock(mutex_);
        keep = reserved_;
    }
    // The new folder may not be reserved, so it is added by hand. With "3-A" reserved, "3-B" just
    // written and "2-C" left over, only "2-C" is deleted.
    keep.insert(destination);
    for (const std::string& entry : entries) {
        if (keep.contains(entry))
            continue;
        std::error_code ignored;
        fs::remove_all(catalogue_.storageURL() / entry, ignored);
    }
}

} // namespace quorv
