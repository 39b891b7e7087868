// The embedding store and the visual ranking. Only current embeddings count: the row's
// revision equals its clip's and its still still exists. The ranking is an exact scan, of
// the model's embedding file when it is current, else of the catalogue's rows (writing the
// file anew meanwhile), folding each row into the best still of its clip, so memory grows
// with the clips, not with the embeddings; clip records are read for the returned page only.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/Database/SearchStatements.h"
#include "QuorvCore/Catalogue/EmbeddingFile.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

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
    // Every change to embeddings, stills or clip revisions moves the change counter, so a count
    // read at the same counter value is still the count.
    return read([&](Connection& db) {
        const std::int64_t generation = readGeneration(db);
        {
            const std::scoped_lock lock(embeddingCountsMutex_);
            const auto found = embeddingCounts_.find(model);
            if (found != embeddingCounts_.end() && found->second.generation == generation)
                return found->second.count;
        }
        const std::int64_t count =
            db.queryValue<std::int64_t>("SELECT COUNT(*) FROM embeddings e JOIN assets a ON a.id=e.assetID AND "
                                        "a.revision=e.revision JOIN frames f ON f.id=e.frameID WHERE e.model=? AND "
                                        "a.removed=0",
                                        model)
                .value_or(0);
        const std::scoped_lock lock(embeddingCountsMutex_);
        embeddingCounts_.insert_or_assign(model, CountAtGeneration{generation, count});
        return count;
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

// Whether a still scoring `score` beats a clip's best so far: a greater score wins, of equal
// ones the lower ordinal (`lowerOrdinal`, asked on ties only). Nothing ties with a clip that
// has no best yet.
template <class LowerOrdinal>
bool beats(float score, float bestScore, bool hasBest, LowerOrdinal lowerOrdinal)
{
    return score > bestScore || (hasBest && score == bestScore && lowerOrdinal());
}

constexpr float kNoScore = -std::numeric_limits<float>::infinity();

// A clip of the ranking with its best still; the views last as long as the ranking's sources.
struct Scored {
    std::string_view clipID;
    float score;
    std::string_view frameID;
};

std::string_view textOf(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Calls `admit` with the id and current revision of every clip the condition admits.
template <class Admit>
void forEachCandidate(Connection& db, const SearchCondition& condition, Admit admit)
{
    Statement statement = db.prepare(std::string(kSearchRevisionsHead) + condition.text);
    bindSearchArguments(statement, condition.arguments);
    while (statement.step()) {
        const Row row = statement.row();
        admit(textOf(row.bytes(0)), row.at<std::int64_t>(1).value_or(0));
    }
}

std::int64_t readEmbeddingVersion(Connection& db)
{
    return db.queryValue<std::int64_t>("SELECT embeddingVersion FROM library_state WHERE id=1").value_or(0);
}

// Looks candidates up by the row's clip id without copying it.
struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// A clip the filters admit, its current revision, and its best still so far.
struct Candidate {
    std::int64_t revision;
    float score = kNoScore;
    std::int64_t ordinal = 0;
    std::optional<std::string> frameID;
};

using Candidates = std::unordered_map<std::string, Candidate, TransparentHash, std::equal_to<>>;

Candidates fetchCandidates(Connection& db, const SearchCondition& condition)
{
    Candidates candidates;
    forEachCandidate(db, condition, [&](std::string_view clipID, std::int64_t revision) {
        candidates.emplace(std::string(clipID), Candidate{revision, kNoScore, 0, std::nullopt});
    });
    return candidates;
}

// Reads every current embedding of the model from the catalogue, scoring those of candidates
// and handing each row to the writer while it lasts (a failed write ends the file, not the
// ranking).
void scoreCatalogue(Connection& db, const std::string& model, std::span<const float, kEmbeddingDimensions> query,
                    Candidates& candidates, std::optional<EmbeddingFile::Writer>& writer, const std::stop_token& stop)
{
    Statement statement = db.prepare("SELECT e.assetID,e.revision,e.frameID,f.ordinal,e.vector FROM embeddings e "
                                     "JOIN assets a ON a.id=e.assetID AND a.revision=e.revision JOIN frames f ON "
                                     "f.id=e.frameID WHERE e.model=?");
    statement.bind(1, model);
    while (statement.step()) {
        throwIfCancelled(stop);
        const Row row = statement.row();
        const auto vector = row.bytes(4);
        if (vector.size() != kEmbeddingBlobSize)
            continue;
        const std::string_view clipID = textOf(row.bytes(0));
        const std::int64_t ordinal = row.at<std::int64_t>(3).value_or(0);
        if (writer) {
            try {
                writer->add(clipID, row.at<std::int64_t>(1).value_or(0), textOf(row.bytes(2)), ordinal,
                            vector.first<kEmbeddingBlobSize>());
            } catch (const std::filesystem::filesystem_error&) {
                writer.reset();
            }
        }
        const auto found = candidates.find(clipID);
        if (found == candidates.end())
            continue;
        const float score = embeddingSimilarity(vector.first<kEmbeddingBlobSize>(), query);
        Candidate& candidate = found->second;
        if (beats(score, candidate.score, candidate.frameID.has_value(),
                  [&] { return ordinal < candidate.ordinal; })) {
            candidate.score = score;
            candidate.ordinal = ordinal;
            candidate.frameID = textOf(row.bytes(2));
        }
    }
}

std::vector<Scored> scoredCandidates(const Candidates& candidates)
{
    std::vector<Scored> scored;
    for (const auto& [id, candidate] : candidates)
        if (candidate.frameID)
            scored.push_back({id, candidate.score, *candidate.frameID});
    return scored;
}

// A clip's best row of the embedding file so far.
struct FileBest {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    float score = kNoScore;
    std::uint32_t row = kNone;

    bool beatenBy(const EmbeddingFile& file, float other, std::size_t otherRow) const
    {
        return beats(other, score, row != kNone, [&] { return file.ordinal(otherRow) < file.ordinal(row); });
    }
};

// Scores the embedding file's rows of the candidates on `threads` threads, each over a run of
// rows, and merges their bests in a fixed order; the result is the one-thread result.
// Candidates are looked up by the file's clip indexes, so no clip id is copied.
std::vector<Scored> scoreFile(const EmbeddingFile& file, Connection& db, const SearchCondition& condition,
                              std::span<const float, kEmbeddingDimensions> query, unsigned threads,
                              const std::stop_token& stop)
{
    constexpr std::size_t kStopCheckRows = 4096;
    // Fewer rows per thread cost more to start than they save.
    constexpr std::size_t kRowsPerThread = 256;
    constexpr std::int64_t kNotCandidate = std::numeric_limits<std::int64_t>::min();
    std::vector<std::int64_t> revisionOf(file.clipCount(), kNotCandidate);
    forEachCandidate(db, condition, [&](std::string_view clipID, std::int64_t revision) {
        if (const auto clip = file.clipIndex(clipID))
            revisionOf[*clip] = revision;
    });

    const std::size_t rows = file.rowCount();
    const std::size_t parts = std::clamp<std::size_t>(rows / kRowsPerThread, 1, threads);
    std::vector<std::vector<FileBest>> bests(parts, std::vector<FileBest>(file.clipCount()));
    const auto scorePart = [&](std::size_t part) {
        std::vector<FileBest>& best = bests[part];
        // Rows are scored a batch at a time, and their bests kept in row order as before.
        std::array<std::size_t, kSimilarityBatch> batch;
        std::array<const std::uint8_t*, kSimilarityBatch> blobs;
        std::array<float, kSimilarityBatch> scores;
        std::size_t batched = 0;
        const auto scoreBatch = [&] {
            embeddingSimilarities(std::span(blobs.data(), batched), query, scores);
            for (std::size_t index = 0; index < batched; ++index) {
                const std::size_t row = batch[index];
                FileBest& clipBest = best[file.clipOf(row)];
                if (clipBest.beatenBy(file, scores[index], row))
                    clipBest = {scores[index], static_cast<std::uint32_t>(row)};
            }
            batched = 0;
        };
        for (std::size_t row = rows * part / parts, end = rows * (part + 1) / parts; row < end; ++row) {
            if (row % kStopCheckRows == 0 && stop.stop_requested())
                return;
            if (file.revision(row) != revisionOf[file.clipOf(row)])
                continue;
            batch[batched] = row;
            blobs[batched] = file.vector(row).data();
            if (++batched == kSimilarityBatch)
                scoreBatch();
        }
        scoreBatch();
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t part = 1; part < parts; ++part)
            helpers.emplace_back(scorePart, part);
        scorePart(0);
    }
    throwIfCancelled(stop);

    std::vector<Scored> scored;
    for (std::size_t clip = 0; clip < file.clipCount(); ++clip) {
        if (revisionOf[clip] == kNotCandidate)
            continue;
        FileBest merged = bests[0][clip];
        for (std::size_t part = 1; part < parts; ++part)
            if (const FileBest& other = bests[part][clip];
                other.row != FileBest::kNone && merged.beatenBy(file, other.score, other.row))
                merged = other;
        if (merged.row != FileBest::kNone)
            scored.push_back({file.clipID(clip), merged.score, file.frameID(merged.row)});
    }
    return scored;
}

} // namespace

std::vector<SearchHit> Catalogue::visualSearch(std::span<const float> vector, const std::string& model,
                                               const SearchFilters& filters, std::int64_t limit,
                                               std::int64_t offset, std::stop_token stop) const
{
    requireValidEmbedding(vector);
    const std::span<const float, kEmbeddingDimensions> query(vector.data(), kEmbeddingDimensions);
    const SearchCondition condition = conditions(filters, {});
    struct Running {
        std::atomic<int>& count;
        const bool alone = ++count == 1;
        ~Running() { --count; }
    } running{visualSearches_};
    const unsigned threads = !running.alone ? 1u
                             : visualSearchThreads_ > 0 ? visualSearchThreads_
                                                         : std::max(1u, std::thread::hardware_concurrency());

    return read([&](Connection& db) {
        const std::int64_t version = readEmbeddingVersion(db);
        // The sources the scored views point into.
        const std::shared_ptr<const EmbeddingFile> file = mappedEmbeddingFile(model, version);
        Candidates candidates;
        std::vector<Scored> ranked;
        if (file) {
            ranked = scoreFile(*file, db, condition, query, threads, stop);
        } else {
            candidates = fetchCandidates(db, condition);
            std::optional<EmbeddingFile::Writer> writer;
            try {
                writer.emplace(embeddingFileURL(model));
            } catch (const std::filesystem::filesystem_error&) {
                // Ranked from the catalogue alone; a later ranking tries the file again.
            }
            scoreCatalogue(db, model, query, candidates, writer, stop);
            if (writer) {
                try {
                    writer->commit(version);
                    keepEmbeddingFile(model, version);
                } catch (const std::filesystem::filesystem_error&) {
                }
            }
            ranked = scoredCandidates(candidates);
        }

        const auto skipped = static_cast<std::size_t>(
            std::min<std::int64_t>(clampedSearchOffset(offset), static_cast<std::int64_t>(ranked.size())));
        const auto kept = std::min(ranked.size() - skipped, static_cast<std::size_t>(clampedSearchLimit(limit)));
        const auto pageEnd = ranked.begin() + static_cast<std::ptrdiff_t>(skipped + kept);
        std::partial_sort(ranked.begin(), pageEnd, ranked.end(), [](const Scored& a, const Scored& b) {
            return a.score != b.score ? a.score > b.score : a.clipID < b.clipID;
        });

        // Records for the returned page only.
        std::vector<SearchHit> hits;
        for (auto item = ranked.begin() + static_cast<std::ptrdiff_t>(skipped); item != pageEnd; ++item)
            hits.push_back({*db.fetchOne(clipQuery("a.id=?"), readClip, item->clipID),
                            db.fetchOne("SELECT * FROM frames WHERE id=?", readPreviewFrame, item->frameID),
                            item->score});
        return hits;
    });
}

void Catalogue::refreshEmbeddingFile(const std::string& model, std::stop_token stop) const
{
    read([&](Connection& db) {
        const std::int64_t version = readEmbeddingVersion(db);
        if (mappedEmbeddingFile(model, version))
            return;
        std::optional<EmbeddingFile::Writer> writer(std::in_place, embeddingFileURL(model));
        // No candidates: nothing is scored, every row is written.
        static const std::array<float, kEmbeddingDimensions> kUnusedQuery{};
        Candidates none;
        scoreCatalogue(db, model, kUnusedQuery, none, writer, stop);
        if (writer) {
            writer->commit(version);
            keepEmbeddingFile(model, version);
        }
    });
}

} // namespace quorv
