/*
 * Builds a small library on disk and drives the catalogue through a whole preparation without the
 * index engine. Files are copied in first; prepare() then connects the folder if needed, records
 * each file in a scan, closes the scan and works through the queue until no clip is left to claim.
 * The remaining methods read back the stored clips and the folders on disk.
 */
#include "FootageLibrary.h"

#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/SourceAccess/FileStamping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quorv::test {

namespace fs = std::filesystem;

// The catalogue's path is built from dir_, so dir_ must stay declared before catalogue_.
FootageLibrary::FootageLibrary(CatalogueOptions options) : catalogue_(dir_ / "store", std::move(options))
{
    fs::create_directories(folder());
}

void FootageLibrary::addFile(const fs::path& source, const std::string& name)
{
    fs::create_directories((folder() / name).parent_path());
    // copy_file throws when the target exists, so a name can be added only once.
    fs::copy_file(source, folder() / name);
}

void FootageLibrary::connect()
{
    rootID_ = catalogue_.addRoot(folder()).id;
}

std::vector<Clip> FootageLibrary::prepare()
{
    // Later calls scan the same root again, which is how a test turns a changed file into a new
    // revision.
    if (rootID_.empty())
        connect();
    const std::string scan = catalogue_.beginScan(rootID_);
    for (const auto& entry : fs::recursive_directory_iterator(folder())) {
        if (entry.is_regular_file())
            catalogue_.discover(rootID_, fs::relative(entry.path(), folder()).generic_string(),
                                stampFile(entry.path()), scan);
    }
    catalogue_.finishScan(rootID_, scan, true);
    while (const auto clip = catalogue_.claimNext(rootID_, false)) {
        catalogue_.saveMetadata(MediaProcessor().metadata(folder() / clip->relativePath), *clip);
        // The empty list completes the clip without stills.
        if (!catalogue_.complete(*clip, {}))
            throw std::runtime_error("a claimed clip could not be completed");
    }
    const ClipList live = catalogue_.snapshot().clips;
    std::vector<Clip> clips(live.begin(), live.end());
    std::ranges::sort(clips, {}, &Clip::relativePath);
    return clips;
}

Clip FootageLibrary::clipAt(const std::string& relativePath)
{
    for (const Clip& clip : catalogue_.snapshot().clips) {
        if (clip.relativePath == relativePath)
            return clip;
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty clip.
    ADD_FAILURE() << "no live clip at " << relativePath;
    return {};
}

std::vector<std::string> FootageLibrary::rangeFolders(const std::string& clipID) const
{
    std::vector<std::string> names;
    const fs::path folder = storage() / "ranges" / clipID;
    // A clip without a range folder gives an empty list; directory_iterator would throw on the
    // missing path.
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted for comparison.
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> FootageLibrary::stagingFolders() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(storage())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".pending-"))
            names.push_back(name);
    }
    return names;
}

} // namespace quorv::test
