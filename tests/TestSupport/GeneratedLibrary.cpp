#include "TestSupport/GeneratedLibrary.h"

#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "TestSupport/Fixtures.h"

#include <stdexcept>

namespace quorv::test {

GeneratedLibrary::GeneratedLibrary(const std::string& footageName)
    : storage_(dir_ / "Storage")
    , footage_(dir_ / footageName)
    , modelFolder_(dir_ / "CLIP")
{
    std::filesystem::create_directories(footage_);
    std::filesystem::create_directories(modelFolder_);
    for (const char* file : {"tiny/ImageEncoder.safetensors", "tiny/TextEncoder.safetensors", "vocab.json", "merges.txt"})
        std::filesystem::create_symlink(sharedPath("clip") / file, modelFolder_ / std::filesystem::path(file).filename());
    catalogue_ = std::make_unique<Catalogue>(storage_);
    rootID_ = catalogue_->addRoot(footage_).id;
}

void GeneratedLibrary::addFile(const std::filesystem::path& file, const std::string& relativePath)
{
    const std::filesystem::path target = footage_ / relativePath;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
}

void GeneratedLibrary::scan()
{
    const std::string scanID = catalogue_->beginScan(rootID_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(footage_)) {
        const std::string relativePath = entry.path().lexically_relative(footage_).generic_string();
        if (entry.is_directory())
            catalogue_->directory(rootID_, relativePath, entry.path().filename().string(), scanID);
        else if (entry.is_regular_file())
            catalogue_->discover(rootID_, relativePath, stampFile(entry.path()), scanID);
    }
    catalogue_->finishScan(rootID_, scanID, true);
}

void GeneratedLibrary::prepare(int limit)
{
    const MediaProcessor processor;
    for (int prepared = 0; prepared < limit; ++prepared) {
        const std::optional<Clip> clip = catalogue_->claimNext(rootID_, false);
        if (!clip)
            return;
        const std::filesystem::path file = footage_ / clip->relativePath;
        try {
            const MediaMetadata metadata = processor.metadata(file);
            catalogue_->saveMetadata(metadata, *clip);
            const std::string folder = "previews/" + clip->id + "/r" + std::to_string(clip->revision);
            const auto frames = processor.previews(file, clip->id, metadata.duration, storage_ / folder, folder,
                                                   std::nullopt, 12, [] {});
            catalogue_->complete(*clip, frames);
        } catch (const std::exception& error) {
            catalogue_->fail(*clip, error.what());
        }
    }
}

std::string GeneratedLibrary::clipID(const std::string& relativePath) const
{
    for (const Clip& clip : catalogue_->snapshot().clips)
        if (clip.relativePath == relativePath)
            return clip.id;
    throw std::runtime_error("no clip at " + relativePath);
}

} // namespace quorv::test
