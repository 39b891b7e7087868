// A closer look at one stretch of one clip. Twenty-four evenly spaced
// stills and a contact sheet are written into a staging folder, checked against the source
// file once more, and moved to "ranges/<clip id>/<revision>-<UUID>" in the storage folder.
// The returned stills are their only record; nothing is stored in the catalogue.
//
// An inspection that completes deletes the clip's other range folders, so the window keeps
// only its newest inspection. Folders that are reserved are spared: an agent job reserves
// its folder before its inspection starts and releases it when its record is dropped, so
// two jobs on one clip never delete each other's stills.
#pragma once

#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

class Catalogue;

class ClipRangeStills {
public:
    static constexpr int kStillCount = 24;

    struct Options {
        // Called after every check of the clip made between stills (two per still); tests
        // change the source file through it while the extraction is under way.
        std::function<void()> afterClipCheck;
    };

    explicit ClipRangeStills(Catalogue& catalogue, Options options = {});
    ClipRangeStills(const ClipRangeStills&) = delete;
    ClipRangeStills& operator=(const ClipRangeStills&) = delete;

    // Names a new range folder for the clip's revision ("ranges/<id>/<revision>-<UUID>",
    // relative to the storage folder) and keeps it from every clean-up until released.
    std::string reserveFolder(const Clip& clip);
    // Stops keeping the folder and deletes it, ignoring failures.
    void releaseFolder(const std::string& relativePath);

    // Inspects the range of the caller's copy of the clip into a new range folder and
    // returns the 24 stills in time order. Throws the clip check's ContentAccessError,
    // LibraryError invalidRange (checked against the copy's duration before any file is
    // touched) or unreadableVideo (root gone or unavailable), playableURL's errors,
    // LibraryWorkError busy or timeout of the source reads, the extraction's errors,
    // ContentAccessError sourceChanged when the file's stamp moved during the extraction,
    // Cancelled, or the file system's error of moving the folder into place or listing the
    // clip's range folders. Whatever happens, the staging folder is gone afterwards.
    std::vector<PreviewFrame> inspect(const Clip& clip, MediaTimeRange range, std::stop_token stop);
    // The same into a folder named by reserveFolder for this clip and revision.
    std::vector<PreviewFrame> inspect(const Clip& clip, MediaTimeRange range, const std::string& reservedFolder,
                                      std::stop_token stop);

private:
    // Deletes every entry of the clip's range folder except `destination` and reserved ones.
    void removeOtherFolders(const Clip& clip, const std::string& destination);
    std::string folderName(const Clip& clip) const;

    Catalogue& catalogue_;
    const Options options_;
    const MediaProcessor media_{};
    // Guards the reserved folders, which inspections on any thread consult.
    std::mutex mutex_;
    std::set<std::string> reserved_;
};

} // namespace quorv
