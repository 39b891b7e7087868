/*
 * Answers searches from the catalogue, encoding the query text first when the search is visual,
 * and fills the catalogue with the still embeddings those searches compare against. A preparation
 * counts the stills of a catalogue snapshot, then goes clip by clip: find the stills without an
 * embedding, encode them together, store each result. Searches take no lock here; the mutex covers
 * just the flag that admits one preparation at a time.
 */
#include "QuorvCore/Search/RetrievalService.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/Unicode.h"

#include <optional>
#include <utility>

namespace quorv {

namespace {

constexpr std::int64_t kReportInterval = 12;

// The clip's stills, or nothing when the clip left the catalogue (unknown or removed) since
// the snapshot: such a clip is passed over instead of ending the whole preparation.
std::optional<std::vector<PreviewFrame>> stillsOfLiveClip(const Catalogue& catalogue, const std::string& clipID)
{
    try {
        return catalogue.frames(clipID);
    } catch (const ContentAccessError& error) {
        if (error.code() == ContentAccessError::Code::unknownClip ||
            error.code() == ContentAccessError::Code::sourceRemoved)
            return std::nullopt;
        // Other access errors still end the preparation.
        throw;
    }
}

struct ClipToPrepare {
    Clip clip;
    // Stills counted into the total for this clip.
    std::int64_t stillCount = 0;
};

} // namespace

RetrievalService::RetrievalService(Catalogue& catalogue, IndexEngine& engine, RetrievalOptions options)
    : RetrievalService(catalogue, nullptr, &engine, std::move(options))
{
}

RetrievalService::RetrievalService(Catalogue& catalogue, RetrievalOptions options)
    : RetrievalService(catalogue, std::make_unique<IndexEngine>(catalogue), nullptr, std::move(options))
{
}

// Both public constructors end here, with exactly one of ownEngine and engine set. jobs_ is bound
// to the engine during initialisation, so ownEngine_ has to be filled before it, and encoder_
// reads the member modelFolder_ because the option has been moved from by then. Thread counts of
// zero or less become one.
RetrievalService::RetrievalService(Catalogue& catalogue, std::unique_ptr<IndexEngine> ownEngine, IndexEngine* engine,
                                   RetrievalOptions options)
    : catalogue_(catalogue)
    , ownEngine_(std::move(ownEngine))
    , jobs_(catalogue, engine ? *engine : *ownEngine_)
    , modelFolder_(std::move(options.modelFolder))
    , preparationThreads_(std::max(options.preparationThreads, 1))
    , queryThreads_(std::max(options.queryThreads, 1))
    , encoder_(modelFolder_)
{
}

RetrievalService::~RetrievalService() = default;

bool RetrievalService::preparing() const
{
    const std::scoped_lock lock(mutex_);
    return preparing_;
}

std::vector<SearchHit> RetrievalService::search(std::string_view query, bool visual, const SearchFilters& filters,
                                                bool newestFirst, std::int64_t limit, std::int64_t offset,
                                                std::stop_token stop)
{
    throwIfCancelled(stop);
    if (visual && !trimWhitespaceAndNewlines(query).empty()) {
        const std::string model(CLIPEncoder::modelID);
        // Checked before encoding, so a search with nothing to compare against fails without
        // running the encoder.
        if (catalogue_.embeddingCount(model) == 0)
            throw VisualError(VisualError::Code::notPrepared);
        // The encoder gets the query as typed; only the blank test trims it.
        const std::vector<float> vector = encoder_.text(query, queryThreads_, stop);
        return catalogue_.visualSearch(vector, model, filters, limit, offset, stop);
    }
    std::vector<SearchHit> hits;
    for (Clip& clip : catalogue_.search(query, filters, newestFirst, limit, offset))
        hits.push_back({std::move(clip), std::nullopt, std::nullopt});
    return hits;
}

void RetrievalService::prepareVisual(const ProgressCallback& update, std::stop_token stop)
{
    {
        // One lock spans the test and the setting of the flag, so two callers cannot both get in.
        // Either throw leaves the flag as it was.
        const std::scoped_lock lock(mutex_);
        if (preparing_)
            throw VisualError(VisualError::Code::alreadyPreparing);
        if (!CLIPEncoder::available(modelFolder_))
            throw VisualError(VisualError::Code::modelMissing);
        preparing_ = true;
    }
    // Created only after the flag was set by this call: a refused call must not clear the flag of
    // the run in progress. It clears on return and on every exception.
    struct PreparingReset {
        RetrievalService& service;
        ~PreparingReset()
        {
            const std::scoped_lock lock(service.mutex_);
            service.preparing_ = false;
        }
    } reset{*this};

    VisualProgress progress;
    std::vector<ClipToPrepare> clips;
    for (const Clip& clip : catalogue_.snapshot().clips) {
        if (clip.status != "ready" && clip.status != "missing")
            continue;
        const auto stills = stillsOfLiveClip(catalogue_, clip.id);
        if (!stills)
            continue;
        const auto count = static_cast<std::int64_t>(stills->size());
        progress.total += count;
        clips.push_back({clip, count});
    }
    update(progress);

    // With 30 stills this reports at 12, 24 and 30.
    const auto advance = [&] {
        ++progress.completed;
        if (progress.completed % kReportInterval == 0 || progress.completed == progress.total)
            update(progress);
    };
    const std::string model(CLIPEncoder::modelID);
    for (const ClipToPrepare& item : clips) {
        progress.currentClip = item.clip.name();
        // Read again because encoding earlier clips takes time, and this clip may have left the
        // catalogue since it was counted.
        const auto stills = stillsOfLiveClip(catalogue_, item.clip.id);
        if (!stills) {
            // Its stills count as looked at, so the progress still reaches its total.
            for (std::int64_t index = 0; index < item.stillCount; ++index)
                advance();
            continue;
        }
        // The stills still lacking an embedding go to the encoder together; the others are
        // only looked at.
        std::vector<std::size_t> pending;
        // Grows in step with pending, so results[k] belongs to the still at index pending[k].
        std::vector<std::filesystem::path> files;
        for (std::size_t index = 0; index < stills->size(); ++index) {
            throwIfCancelled(stop);
            if (!catalogue_.hasEmbedding((*stills)[index], item.clip, model)) {
                pending.push_back(index);
                files.push_back(catalogue_.previewURL((*stills)[index].path));
            }
        }
        // An exception from this call itself, such as cancellation, ends the run; an error of a
        // single file arrives inside its result and is handled below.
        const std::vector<CLIPEncoder::ImageResult> results =
            files.empty() ? std::vector<CLIPEncoder::ImageResult>{} : encoder_.images(files, preparationThreads_, stop);
        std::size_t done = 0;
        for (std::size_t index = 0; index < stills->size(); ++index) {
            // Walks the stills and the results together: with pending {1, 4}, results[0] is taken
            // at index 1 and results[1] at index 4, while the other stills only advance the
            // progress.
            if (done < pending.size() && pending[done] == index) {
                const CLIPEncoder::ImageResult& result = results[done++];
                try {
                    if (result.error)
                        std::rethrow_exception(result.error);
                    // False means the still or clip moved on meanwhile: stale, not failed.
                    catalogue_.saveEmbedding(result.embedding, (*stills)[index], item.clip, model);
                } catch (const Cancelled&) {
                    // Has to precede the general handler, which would otherwise be able to count a
                    // cancellation as a failed still.
                    throw;
                } catch (const std::exception&) {
                    ++progress.failures;
                }
            }
            advance();
        }
    }
    // Comes after the last clip, so one refresh covers everything the run stored; an exception
    // earlier in the run skips it.
    catalogue_.refreshEmbeddingFile(model, stop);
    update(progress);
}

} // namespace quorv
