// The embedding store and the visual ranking. Only current embeddings count: the row's
// revision equals its clip's and its still still exists. The ranking is an exact scan over
// a row cursor, folding each row into the best hit of its clip, so memory grows with the
// candidate clips, not with the embeddings.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/Database/SearchStatements.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace quorv {

bool Catalogue::saveEmbedding(std::span<const float> vector, const PreviewFrame& frame, const Clip& clip,
                              const std::string& model) const
{
    const Blob blob = encodeEmbedding(vector);
    return write([&](Connection& db) {
        const auto revision = db.queryValue<std::int64_t>(
            "SELECT a.revision FROM assets a JOIN frames f ON f.assetID=a.id WHERE f.id=? AND a.id=? AND a.removed=0",
            frame.id, clip.id);
        if (revision != clip.revision)
            return false;
        db.execute("INSERT OR REPLACE INTO embeddings(frameID,assetID,revision,model,vector) VALUES(?,?,?,?,?)",
                   frame.id, clip.id, *revision, model, blob);
        bumpGeneration(db);
        return true;
    });
}

bool Catalogue::hasEmbedding(const PreviewFrame& frame, const Clip& clip, const std::string& model) const
{
    return read([&](Connection& db) {
        return db.queryValue<bool>("SELECT EXISTS(SELECT 1 FROM embeddings WHERE frameID=? AND revision=? AND model=?)",
                                   frame.id, clip.revision, model)
            .value_or(false);
    });
}

std::int64_t Catalogue::embeddingCount(const std::string& model) const
{
    return read([&](Connection& db) {
        return db
            .queryValue<std::int64_t>("SELECT COUNT(*) FROM embeddings e JOIN assets a ON a.id=e.assetID AND "
                                      "a.revision=e.revision JOIN frames f ON f.id=e.frameID WHERE e.model=? AND "
                                      "a.removed=0",
                                      model)
            .value_or(0);
    });
}

std::int64_t Catalogue::visualClipCount(const SearchFilters& filters, const std::string& model) const
{
    const SearchCondition condition = conditions(filters, {});
    const std::string sql = std::string(kSearchCountHead) + condition.text +
                            " AND EXISTS(SELECT 1 FROM embeddings e WHERE e.assetID=a.id AND e.revision=a.revision "
                            "AND e.model=?)";
    return read([&](Connection& db) {
        Statement statement = db.prepare(sql);
        statement.bind(bindSearchArguments(statement, condition.arguments), model);
        return statement.step() ? statement.row().at<std::int64_t>(0).value_or(0) : std::int64_t{0};
    });
}

namespace {

// Looks candidates up by the row's clip id without copying it.
struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct Candidate {
    Clip clip;
    float bestScore;
    std::optional<PreviewFrame> bestFrame;
};

using Candidates = std::unordered_map<std::string, Candidate, TransparentHash, std::equal_to<>>;

Candidates fetchCandidates(Connection& db, const SearchCondition& condition)
{
    Statement statement = db.prepare(clipQuery(condition.text));
    bindSearchArguments(statement, condition.arguments);
    Candidates candidates;
    while (statement.step()) {
        Clip clip = readClip(statement.row());
        std::string id = clip.id;
        candidates.emplace(std::move(id), Candidate{std::move(clip), -std::numeric_limits<float>::infinity(), std::nullopt});
    }
    return candidates;
}

// Folds every current embedding of the model into its candidate's best hit; a strictly
// greater score replaces it, so of equal scores the still met first stays.
void scoreEmbeddings(Connection& db, const std::string& model, std::span<const float, kEmbeddingDimensions> query,
                     Candidates& candidates, const std::stop_token& stop)
{
    Statement statement = db.prepare("SELECT e.assetID,e.vector,f.* FROM embeddings e JOIN assets a ON "
                                     "a.id=e.assetID AND a.revision=e.revision JOIN frames f ON f.id=e.frameID "
                                     "WHERE e.model=?");
    statement.bind(1, model);
    while (statement.step()) {
        throwIfCancelled(stop);
        const Row row = statement.row();
        const auto idBytes = row.bytes(0);
        const auto found =
            candidates.find(std::string_view(reinterpret_cast<const char*>(idBytes.data()), idBytes.size()));
        if (found == candidates.end())
            continue;
        const auto vector = row.bytes(1);
        if (vector.size() != kEmbeddingBlobSize)
            continue;
        const float score = embeddingSimilarity(vector.first<kEmbeddingBlobSize>(), query);
        Candidate& candidate = found->second;
        if (score > candidate.bestScore) {
            candidate.bestScore = score;
            candidate.bestFrame = readPreviewFrame(row);
        }
    }
}

} // namespace

std::vector<SearchHit> Catalogue::visualSearch(std::span<const float> vector, const std::string& model,
                                               const SearchFilters& filters, std::int64_t limit,
                                               std::int64_t offset, std::stop_token stop) const
{
    requireValidEmbedding(vector);
    const std::span<const float, kEmbeddingDimensions> query(vector.data(), kEmbeddingDimensions);
    const SearchCondition condition = conditions(filters, {});
    Candidates candidates = read([&](Connection& db) {
        Candidates found = fetchCandidates(db, condition);
        scoreEmbeddings(db, model, query, found, stop);
        return found;
    });

    std::vector<SearchHit> hits;
    for (auto& [id, candidate] : candidates)
        if (candidate.bestFrame)
            hits.push_back(SearchHit{std::move(candidate.clip), std::move(candidate.bestFrame), candidate.bestScore});
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        return *a.score != *b.score ? *a.score > *b.score : a.clip.id < b.clip.id;
    });

    const auto skipped = static_cast<std::size_t>(std::min<std::int64_t>(clampedSearchOffset(offset),
                                                                         static_cast<std::int64_t>(hits.size())));
    const auto kept = std::min(hits.size() - skipped, static_cast<std::size_t>(clampedSearchLimit(limit)));
    return {std::make_move_iterator(hits.begin() + static_cast<std::ptrdiff_t>(skipped)),
            std::make_move_iterator(hits.begin() + static_cast<std::ptrdiff_t>(skipped + kept))};
}

} // namespace quorv
