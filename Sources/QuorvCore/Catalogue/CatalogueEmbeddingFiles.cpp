// Where the embedding files live and which mapping a ranking uses.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/EmbeddingFile.h"
#include "QuorvCore/Support/SHA256.h"

namespace quorv {

// The path depends on the model alone, not on the version, so a reader must compare the version
// stored in the file.
std::filesystem::path Catalogue::embeddingFileURL(const std::string& model) const
{
    // The digest keeps any model name a plain file name.
    return storageURL_ / ("embeddings-" + sha256Hex(model).substr(0, 32) + ".vectors");
}

std::shared_ptr<const EmbeddingFile> Catalogue::mappedEmbeddingFile(const std::string& model,
                                                                    std::int64_t version) const
{
    // Held while the file is opened too, so simultaneous callers for one model do not each map it.
    const std::scoped_lock lock(embeddingFilesMutex_);
    std::shared_ptr<const EmbeddingFile>& mapped = embeddingFiles_[model];
    if (mapped && mapped->version() == version)
        return mapped;
    std::shared_ptr<const EmbeddingFile> onDisk = EmbeddingFile::open(embeddingFileURL(model));
    // If version 8 is wanted and the disk holds 7, the result is null and visualSearch ranks from
    // the catalogue's rows.
    if (!onDisk || onDisk->version() != version)
        return nullptr;
    // Drops only the cache's reference; a ranking still holding the old mapping keeps it alive.
    mapped = onDisk;
    return mapped;
}

void Catalogue::keepEmbeddingFile(const std::string& model, std::int64_t version) const
{
    std::shared_ptr<const EmbeddingFile> written = EmbeddingFile::open(embeddingFileURL(model));
    if (!written || written->version() != version)
        return;
    const std::scoped_lock lock(embeddingFilesMutex_);
    embeddingFiles_[model] = std::move(written);
}

} // namespace quorv
