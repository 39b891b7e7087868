// The one search service of the process: metadata and visual searches, and the visual-search
// preparation that embeds every still still lacking an embedding. It owns the CLIP encoder,
// so every text and image encoding of the process runs one at a time on it, and the registry
// of agent jobs, which runs on the application's indexing engine.
#pragma once

#include "QuorvCore/Indexing/LibraryJobs.h"
#include "QuorvCore/Records/SearchFilters.h"
#include "QuorvCore/Records/SearchHit.h"
#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Search/VisualProgress.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

namespace quorv {

class Catalogue;
class IndexEngine;

struct RetrievalOptions {
    // Where the CLIP model and tokenizer files are read from.
    std::filesystem::path modelFolder = CLIPEncoder::modelFolder();
    // Threads the encoder runs on while a preparation embeds a clip's stills: by default one
    // per core, as the preparation is the only work then.
    int preparationThreads = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    // Threads the encoder runs on for a search text: one, so that searches arriving together
    // (agents, the window) do not outnumber the cores.
    int queryThreads = 1;
};

class RetrievalService {
public:
    // Progress reports of a preparation, called on the preparing thread; the run waits for
    // each call to return.
    using ProgressCallback = std::function<void(const VisualProgress&)>;

    // Nothing is loaded until the first encoding. Agent jobs run on `engine`, which the window
    // shares so that its runs and agent refreshes never overlap; without one the service makes
    // an engine of its own. The catalogue and a given engine must outlive the service.
    RetrievalService(Catalogue& catalogue, IndexEngine& engine, RetrievalOptions options = {});
    explicit RetrievalService(Catalogue& catalogue, RetrievalOptions options = {});
    ~RetrievalService();
    RetrievalService(const RetrievalService&) = delete;
    RetrievalService& operator=(const RetrievalService&) = delete;

    Catalogue& catalogue() const noexcept { return catalogue_; }
    // The registry of agent refresh and range jobs; lives as long as the service.
    LibraryJobs& jobs() noexcept { return jobs_; }
    // True while a preparation runs.
    bool preparing() const;

    // One page of hits. A visual request whose query is blank after trimming white space and
    // line breaks is answered as a metadata search. Visual hits carry their best still and
    // its score, ranked best first (newestFirst is ignored); metadata hits carry neither.
    // Throws Cancelled, VisualError(notPrepared) while no embedding of the model is stored,
    // the encoder's errors and the catalogue's.
    std::vector<SearchHit> search(std::string_view query, bool visual, const SearchFilters& filters,
                                  bool newestFirst, std::int64_t limit, std::int64_t offset,
                                  std::stop_token stop = {});

    // Embeds every still of the ready and missing clips that has no current embedding, a
    // clip's stills in one batch of the encoder, reporting at the start, every 12 stills, at
    // the last still and once more at the end.
    // A still that cannot be embedded or stored counts as a failure and the run goes on; a
    // clip removed meanwhile is passed over. Throws VisualError(alreadyPreparing) while
    // another preparation runs, VisualError(modelMissing) without model files, Cancelled, and
    // the catalogue's errors; embeddings stored so far stay.
    void prepareVisual(const ProgressCallback& update, std::stop_token stop = {});

private:
    RetrievalService(Catalogue& catalogue, std::unique_ptr<IndexEngine> ownEngine, IndexEngine* engine,
                     RetrievalOptions options);

    Catalogue& catalogue_;
    // Set only when no engine was given; declared before the jobs that run on it.
    std::unique_ptr<IndexEngine> ownEngine_;
    LibraryJobs jobs_;
    const std::filesystem::path modelFolder_;
    const int preparationThreads_;
    const int queryThreads_;
    CLIPEncoder encoder_;

    // Guards preparing_; never held while a preparation works or reports.
    mutable std::mutex mutex_;
    bool preparing_ = false;
};

} // namespace quorv
