/*
 * Sets up a catalogue in a temporary folder and changes its rows directly through a connection
 * pool, so tests can reach clip states without scanning. Stills are written both as files in the
 * storage folder and as rows pointing at them, and clips are read back through the catalogue
 * itself.
 */
#include "PreparedLibrary.h"

#include "ModelFixtures.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "TestSupport/Fixtures.h"

namespace quorv::test {

namespace {

std::filesystem::path sampleStill()
{
    return generatedMedia("-f lavfi -i testsrc=s=320x180 -frames:v 1 -q:v 3", "retrieval-still.jpg");
}

} // namespace

PreparedLibrary::PreparedLibrary()
    : modelFolder_(linkTinyModel(modelDir_ / "CLIP"))
{
    catalogue_.emplace(folder_.storage());
    pool_ = folder_.pool();
}

void PreparedLibrary::addRoot(const std::string& id, bool available)
{
    pool_->write([&](Connection& db) { seedRoot(db, id, available); });
}

// For id "c1" and times 0.5 and 2.0 this copies frame-0.jpg and frame-1.jpg into previews/c1 and
// inserts rows c1-F0 and c1-F1. All stills show the same picture. copy_file throws if the target
// exists, so a clip with stills can be added only once per library.
Clip PreparedLibrary::addClip(const std::string& id, const std::string& rootID, double duration,
                              const std::vector<double>& stillTimes, const std::string& jobState)
{
    const std::filesystem::path folder = catalogue_->storageURL() / "previews" / id;
    std::filesystem::create_directories(folder);
    pool_->write([&](Connection& db) {
        seedClip(db, {id, rootID, id + ".mov", jobState});
        db.execute("UPDATE assets SET duration=? WHERE id=?", duration, id);
        for (std::size_t ordinal = 0; ordinal < stillTimes.size(); ++ordinal) {
            const std::string name = "frame-" + std::to_string(ordinal) + ".jpg";
            std::filesystem::copy_file(sampleStill(), folder / name);
            insertPreviewFrame(db, {id + "-F" + std::to_string(ordinal), id, static_cast<std::int64_t>(ordinal),
                                    stillTimes[ordinal], stillTimes[ordinal], "previews/" + id + "/" + name});
        }
    });
    return catalogue_->requireClip(id);
}

void PreparedLibrary::removeClips(const std::vector<std::string>& ids)
{
    pool_->write([&](Connection& db) { Catalogue::revoke(ids, db); });
}

void PreparedLibrary::bumpRevision(const std::string& id)
{
    // The asset and its jobs move up by one in the same write, so revisions that matched before
    // still match afterwards.
    pool_->write([&](Connection& db) {
        db.execute("UPDATE assets SET revision=revision+1 WHERE id=?", id);
        db.execute("UPDATE jobs SET revision=revision+1 WHERE assetID=?", id);
    });
}

std::set<std::string> PreparedLibrary::shotPreviewFiles() const
{
    std::set<std::string> files;
    const std::filesystem::path folder = catalogue_->storageURL() / "shot-previews";
    // No folder counts as no files, since directory_iterator would throw on a missing path.
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), catalogue_->storageURL()).string());
    return files;
}

} // namespace quorv::test
