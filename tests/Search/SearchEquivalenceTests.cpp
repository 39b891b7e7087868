// The fast search paths against the plain ones, on a generated catalogue of a few hundred
// clips (fixed seed): metadata pages and counts against the condition that folds every row's
// path and text at query time, and visual pages against a scan that scores every current
// embedding and keeps each clip's best still (of equal scores the lowest ordinal). Compared
// before and after renames, metadata updates, revision changes and retirements, after scan
// batches (whose new clips enter the index at the end of their write), and after the
// catalogue of an older schema is opened.
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/Migrations.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/SearchCondition.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Support/Unicode.h"
#include "Catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace quorv {
namespace {

// Any name would do, since the vectors are generated here and no encoder runs. Rows seeded under
// "other" must not turn up in searches for this one.
const std::string kModel = "test-model";

// Rankings over the embedding file run on four threads, so their merge is compared too.
CatalogueOptions fourThreads()
{
    CatalogueOptions options;
    options.visualSearchThreads = 4;
    return options;
}

// Words of paths and texts: accents, ligatures, Greek final sigma, the Turkish dotted I,
// LIKE wildcards, invalid bytes (U+FFFD once folded) and a replacement character as such.
const std::vector<std::string> kWords = {
    "beach",  "Sunset", "CAF\xC3\x89",       "caf\xC3\xA9",   "\xEF\xAC\x81sh",   "Stra\xC3\x9F" "e",
    "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1\xCF\x82",
    "\xC4\xB0stanbul", "istanbul", "100%",    "x_y",            "bad\xFF\xFE" "bytes", "\xEF\xBF\xBD",
    "harbour", "market", "ilce-7sm3", "h.264",  "\xE6\x9D\xB1\xE4\xBA\xAC", "r\xC3\xA9sum\xC3\xA9",
    "say\"hi\""};

// The empty entry puts a file directly in the root. The percent sign and underscore would act as
// wildcards in a LIKE, so they check that folder names are matched literally.
const std::vector<std::string> kFolders = {"", "Trips", "Trips/2024", "\xC3\x89t\xC3\xA9", "b%c", "x_y/Deep"};
const std::vector<std::string> kExtensions = {".mov", ".MP4", ".m4v", ".MOV"};

// The clip select list and word condition as they read before the folded text was stored.
const std::string kPlainSelect =
    "SELECT a.*, CASE WHEN a.removed=1 THEN 'removed' WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE "
    "j.state END AS status, j.error AS error, (SELECT path FROM frames f WHERE f.assetID=a.id ORDER BY "
    "ABS(f.ordinal-5), f.ordinal LIMIT 1) AS coverPath FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON "
    "r.id=a.rootID WHERE ";
// Appended once for each query word, with one placeholder each. Text of another revision is
// treated as empty, so a clip can then be found by its path alone. Since instr looks for a plain
// substring, % and _ have no special meaning.
const std::string kPlainWord = " AND instr(quorv_fold(a.relativePath || ' ' || COALESCE((SELECT searchText FROM "
                               "details d WHERE d.assetID=a.id AND d.revision=a.revision),'')),?)>0";

// The list must not be empty: size() - 1 would wrap round to a huge upper bound.
std::string pick(std::mt19937& random, const std::vector<std::string>& from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

bool chance(std::mt19937& random, double probability)
{
    return std::bernoulli_distribution(probability)(random);
}

// Whole words are added until the length is reached, so the result can be somewhat longer than
// asked. About one separator in five is a line break.
std::string randomText(std::mt19937& random, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += pick(random, kWords) + (chance(random, 0.2) ? "\n" : " ");
    return text;
}

// Scaled to length 1, so the similarity of two such vectors is the cosine of the angle between
// them.
std::vector<float> randomUnitVector(std::mt19937& random)
{
    std::normal_distribution<float> normal;
    std::vector<float> vector(kEmbeddingDimensions);
    float norm = 0;
    for (float& value : vector) {
        value = normal(random);
        norm += value * value;
    }
    for (float& value : vector)
        value /= std::sqrt(norm);
    return vector;
}

// SQLite numbers its parameters from 1, hence the increment before each bind. The last number used
// is returned so that the caller can go on from there: after two filter arguments the first word
// is bound at 3.
int bindArguments(Statement& statement, const std::vector<SearchArgument>& arguments, int index = 0)
{
    for (const SearchArgument& argument : arguments)
        std::visit([&](const auto& value) { statement.bind(++index, value); }, argument);
    return index;
}

// The best still found so far for one clip, with its score.
struct VisualRow {
    PreviewFrame frame;
    float score;
};

class SearchEquivalence : public ::testing::Test {
protected:
    // A current catalogue seeded through its pool, or one seeded at an older schema level
    // and then opened (and so upgraded) by the catalogue.
    void open(std::string_view olderLevel = {})
    {
        // A default string_view is empty and means the current schema; a level name takes the
        // upgrade path.
        const bool olderSchema = !olderLevel.empty();
        if (olderSchema) {
            // The catalogue is not open yet, and SQLite creates a database file but not the folder
            // around it.
            std::filesystem::create_directories(folder_.storage());
            // This connection lives only within the block, so it is closed before the catalogue
            // opens the same file and upgrades it.
            Connection db(folder_.databaseFile(), std::chrono::seconds(5));
            applyMigrations(db, olderLevel);
            // One transaction around the seeding, since each of the several thousand inserts would
            // otherwise be committed separately.
            db.executeScript("BEGIN");
            seed(db);
            db.executeScript("COMMIT");
        }
        catalogue_.emplace(folder_.storage(), fourThreads());
        // Opened after the catalogue, so that the database already exists at the current schema
        // when the pool connects.
        pool_ = folder_.pool();
        if (!olderSchema)
            pool_->write([&](Connection& db) { seed(db); });
    }

    void seed(Connection& db)
    {
        test::seedRoot(db, "R1");
        test::seedRoot(db, "R2", false);
        // These come before the clips because seedClip picks from all eight by index.
        for (int i = 0; i < 8; ++i)
            vectors_.push_back(randomUnitVector(random_));
        for (int i = 0; i < 300; ++i)
            seedClip(db, i);
    }

    // Each choice is drawn from the shared generator, so adding or removing a draw changes the
    // clips that follow and everything done to them later.
    void seedClip(Connection& db, int index)
    {
        // The ids run from C1000 to C1299. With equal lengths their order as text is also their
        // numeric order, which matters wherever the id settles a tie.
        const std::string id = "C" + std::to_string(1000 + index);
        const std::string folder = pick(random_, kFolders);
        const std::string name = pick(random_, kWords) + "-" + std::to_string(index) + pick(random_, kExtensions);
        // About one clip in five starts at revision 2, so a current revision is not simply 1
        // throughout.
        const std::int64_t revision = chance(random_, 0.2) ? 2 : 1;
        // Four in five clips are ready; the rest is split evenly, which leaves about a tenth each
        // for pending and failed.
        test::seedClip(db, {id, chance(random_, 0.8) ? "R1" : "R2", folder.empty() ? name : folder + "/" + name,
                            chance(random_, 0.8) ? "ready" : (chance(random_, 0.5) ? "pending" : "failed"), revision,
                            chance(random_, 0.9), chance(random_, 0.05)});
        // The modification time repeats after 37 clips: numbers 0, 37 and 74 all get 1000.0. Clips
        // without a capture time are sorted by it, so the order by id is needed to keep pages
        // stable.
        db.execute("UPDATE assets SET directory=?,duration=?,width=?,height=?,codec=?,favorite=?,modified=? WHERE id=?",
                   folder, std::uniform_real_distribution<double>(0, 100)(random_),
                   chance(random_, 0.7) ? 1920 : 1080, chance(random_, 0.7) ? 1080 : 1920,
                   chance(random_, 0.5) ? "hevc" : "H264", chance(random_, 0.2), 1000.0 + index % 37, id);
        // One clip in ten has no text row at all and can be found by its path alone.
        if (chance(random_, 0.9)) {
            // Text one revision ahead must not be found now. It becomes current if change() later
            // raises the clip's revision by one.
            const std::int64_t textRevision = chance(random_, 0.1) ? revision + 1 : revision;
            // A few texts reach 4096 bytes or more, the others about 160.
            db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES(?,?,'{}',?)", id, textRevision,
                       randomText(random_, chance(random_, 0.04) ? 4096 : 160));
        }
        // A quarter of the ordinals are left out, so clips have gaps and different numbers of
        // stills, nine on average.
        for (int ordinal = 0; ordinal < 12; ++ordinal) {
            if (chance(random_, 0.25))
                continue;
            const std::string frame = id + "-" + std::to_string(ordinal);
            db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,?,?,?)", frame, id,
                       ordinal, ordinal * 1.5, ordinal * 1.5, "previews/" + frame + ".jpg");
            // A fifth of the stills have no embedding, and the ranking has to work without them.
            if (chance(random_, 0.2))
                continue;
            // Few distinct vectors, so equal scores within and across clips are common.
            const std::vector<float>& vector = vectors_[std::uniform_int_distribution<std::size_t>(0, 7)(random_)];
            // One row in ten belongs to another revision and one in ten to another model. Both
            // kinds must be ignored, even when their vector would be the best match.
            db.execute("INSERT INTO embeddings(frameID,assetID,revision,model,vector) VALUES(?,?,?,?,?)", frame, id,
                       chance(random_, 0.1) ? revision + 1 : revision, chance(random_, 0.1) ? "other" : kModel,
                       encodeEmbedding(vector));
        }
    }

    // The filter part of the condition comes from the catalogue itself, requested without words,
    // so it is common to both sides. What is compared independently is the word matching, the
    // order and the paging.
    std::vector<Clip> plainSearch(const std::string& query, const SearchFilters& filters, bool newestFirst,
                                  std::int64_t limit, std::int64_t offset)
    {
        const SearchCondition condition = Catalogue::conditions(filters, {});
        // The condition folds the row but not the bound word, so the words have to arrive already
        // folded.
        const std::vector<std::string> words = searchWords(query);
        std::string sql = kPlainSelect + condition.text;
        for (std::size_t i = 0; i < words.size(); ++i)
            sql += kPlainWord;
        // The id ends both orders. Without it, clips with equal dates or paths could change places
        // between two queries and the pages would differ for no real reason.
        sql += newestFirst ? " ORDER BY COALESCE(a.captured,a.modified) DESC,a.id"
                           : " ORDER BY a.relativePath COLLATE NOCASE,a.id";
        sql += " LIMIT ? OFFSET ?";
        return test::readFrom(*pool_, [&](Connection& db) {
            Statement statement = db.prepare(sql);
            // Parameters are bound in the order in which they appear in the text: filters, words,
            // limit, offset.
            int index = bindArguments(statement, condition.arguments);
            for (const std::string& word : words)
                statement.bind(++index, word);
            // A limit below 1 becomes 1 and one beyond the page limit is cut to it; a negative
            // offset counts as 0. The page must be bounded just as the catalogue bounds it.
            statement.bind(++index, std::clamp<std::int64_t>(limit, 1, Catalogue::kSearchPageLimit));
            statement.bind(++index, std::max<std::int64_t>(offset, 0));
            std::vector<Clip> clips;
            while (statement.step())
                clips.push_back(readClip(statement.row()));
            return clips;
        });
    }

    // Repeats the joins and conditions of plainSearch without order or paging. A query that yields
    // no value gives -1, which no real count can equal.
    std::int64_t plainCount(const std::string& query, const SearchFilters& filters)
    {
        const SearchCondition condition = Catalogue::conditions(filters, {});
        const std::vector<std::string> words = searchWords(query);
        std::string sql = "SELECT COUNT(*) FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID "
                          "WHERE " + condition.text;
        for (std::size_t i = 0; i < words.size(); ++i)
            sql += kPlainWord;
        return test::readFrom(*pool_, [&](Connection& db) {
            Statement statement = db.prepare(sql);
            int index = bindArguments(statement, condition.arguments);
            for (const std::string& word : words)
                statement.bind(++index, word);
            return statement.step() ? statement.row().at<std::int64_t>(0).value_or(-1) : std::int64_t{-1};
        });
    }

    // Loads all clips that pass the filters, then scores each current embedding of the model in
    // turn, with no index or embedding file. It is slow, but simple enough to serve as the
    // reference for the ranking.
    std::vector<SearchHit> plainVisual(std::span<const float> query, const SearchFilters& filters, std::int64_t limit,
                                       std::int64_t offset)
    {
        // The span has a fixed length, so the query must hold at least kEmbeddingDimensions
        // values.
        const std::span<const float, kEmbeddingDimensions> fixed(query.data(), kEmbeddingDimensions);
        const SearchCondition condition = Catalogue::conditions(filters, {});
        std::map<std::string, Clip> candidates;
        std::map<std::string, VisualRow> best;
        // Both statements run on one connection within a single read.
        pool_->read([&](Connection& db) {
            Statement clips = db.prepare(kPlainSelect + condition.text);
            bindArguments(clips, condition.arguments);
            while (clips.step()) {
                Clip clip = readClip(clips.row());
                // The key is built from the id before the clip is moved into the map, because a
                // pair initialises its first member first.
                candidates.emplace(clip.id, std::move(clip));
            }
            // Joining on the revision drops embeddings of earlier or later revisions.
            Statement rows = db.prepare("SELECT e.vector, f.* FROM embeddings e JOIN assets a ON a.id=e.assetID AND "
                                        "a.revision=e.revision JOIN frames f ON f.id=e.frameID WHERE e.model=?");
            rows.bind(1, kModel);
            while (rows.step()) {
                const PreviewFrame frame = readPreviewFrame(rows.row());
                // A still whose clip was filtered out is skipped before scoring, so it cannot take
                // a place in the result.
                if (!candidates.contains(frame.assetID))
                    continue;
                const float score =
                    embeddingSimilarity(rows.row().bytes(0).first<kEmbeddingBlobSize>(), fixed);
                // The rows arrive in no stated order, so a tie is settled here: when ordinals 7
                // and 3 have the same score, 3 is kept whichever is read first.
                const auto found = best.find(frame.assetID);
                if (found == best.end())
                    best.emplace(frame.assetID, VisualRow{frame, score});
                else if (score > found->second.score ||
                         (score == found->second.score && frame.ordinal < found->second.frame.ordinal))
                    found->second = {frame, score};
            }
        });
        std::vector<SearchHit> hits;
        for (const auto& [id, row] : best)
            hits.push_back({candidates.at(id), row.frame, row.score});
        // Ids are unique, so no two hits compare equal and the unstable std::sort still gives one
        // definite order.
        std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
            return *a.score != *b.score ? *a.score > *b.score : a.clip.id < b.clip.id;
        });
        // Cut to the number of hits, so an offset past the end gives an empty page instead of an
        // iterator out of range.
        const auto skipped = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)),
                                                   hits.size());
        // With 20 hits, an offset of 4 and a limit of 9, 16 remain and 9 are kept; with an offset
        // of 15, 5 remain and all 5 are kept.
        const auto kept = std::min<std::size_t>(
            hits.size() - skipped, static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 1, Catalogue::kSearchPageLimit)));
        return {hits.begin() + static_cast<std::ptrdiff_t>(skipped),
                hits.begin() + static_cast<std::ptrdiff_t>(skipped + kept)};
    }

    static std::vector<std::string> queries()
    {
        // Words shorter than three characters, such as "be", "a" and "%", cannot be looked up as
        // trigrams and need another way through the search. "zzzz" is made up to match nothing,
        // while "new" and "again" aim at the file names that scanBatches adds.
        std::vector<std::string> queries = {"", "beach", "BEACH sunset", "be", "a", "cafe", "CAF\xC3\x89 market",
                                            "fish", "strasse", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1",
                                            "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91\xCE\xA3", "istanbul",
                                            "\xC4\xB0stanbul", "%", "_", "100%", "x_y", "b%c/", "trips/2024", "mov",
                                            ".mp4", "\xEF\xBF\xBD", "bad\xFF", "zzzz", "resume h.264", "\xE6\x9D\xB1",
                                            "ilce-7sm3 harbour beach", "say\"hi", "\"hi\"", "new", "again"};
        return queries;
    }

    static std::vector<SearchFilters> filterSets()
    {
        // The first set stays at its defaults and so filters nothing.
        std::vector<SearchFilters> sets(8);
        sets[1].rootID = "R1";
        sets[2].fileType = "mov";
        sets[3].minimumDuration = 30;
        sets[3].orientation = "landscape";
        sets[4].status = "issues";
        sets[5].status = "ready";
        sets[5].favoritesOnly = true;
        // Both Trips and Trips/2024 are seeded, so the two sides must agree on whether a folder
        // includes those beneath it.
        sets[6].directory = "Trips";
        // The clips are seeded with hevc in lower case, so the two sides must treat case alike.
        sets[7].codec = "HEVC";
        sets[7].maximumDuration = 60;
        return sets;
    }

    // Compares counts and pages for every query text. The second filter set is number 1 + i % 7:
    // query 0 uses set 1, query 6 uses set 7 and query 7 starts again at set 1. This brings in
    // each set without running every combination.
    void expectMetadataEqual()
    {
        struct Page {
            bool newestFirst;
            std::int64_t limit;
            std::int64_t offset;
        };
        // One long page by path, and a short one by date that starts at the sixth clip and so
        // depends on the exact order.
        const std::vector<Page> pages = {{false, 1000, 0}, {true, 7, 5}};
        const std::vector<SearchFilters> sets = filterSets();
        const std::vector<std::string> texts = queries();
        // Every query alone and under one of the filter sets in turn.
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (const SearchFilters& filters : {sets[0], sets[1 + i % (sets.size() - 1)]}) {
                const std::string& query = texts[i];
                SCOPED_TRACE("query '" + query + "'");
                // A wrong count is noted and the loop goes on; a page that differs ends this
                // function, since those after it would mostly repeat the same failure.
                EXPECT_EQ(catalogue_->searchCount(query, filters), plainCount(query, filters));
                for (const Page& page : pages)
                    ASSERT_EQ(catalogue_->search(query, filters, page.newestFirst, page.limit, page.offset),
                              plainSearch(query, filters, page.newestFirst, page.limit, page.offset));
            }
    }

    // Runs three query vectors under every filter set, each with a page from the middle, a long
    // page from the start, and a page that begins beyond the number of clips and so must be empty
    // on both sides.
    void expectVisualEqual()
    {
        // Two of the stored vectors serve as queries, so many stills share the top score and the
        // rules for ties decide the result.
        std::vector<std::vector<float>> queries = {vectors_[0], vectors_[3]};
        // A direction that was not stored. It is drawn from the shared generator, so every call of
        // this check also shifts the random choices made after it.
        queries.push_back(randomUnitVector(random_));
        for (const std::vector<float>& query : queries)
            for (const SearchFilters& filters : filterSets())
                for (const auto& [limit, offset] : std::vector<std::pair<std::int64_t, std::int64_t>>{
                         {9, 4}, {1000, 0}, {10, 1000}}) {
                    const std::vector<SearchHit> fast = catalogue_->visualSearch(query, kModel, filters, limit, offset);
                    const std::vector<SearchHit> plain = plainVisual(query, filters, limit, offset);
                    // The lengths are compared first, because the loop indexes both lists by the
                    // size of one.
                    ASSERT_EQ(fast.size(), plain.size());
                    for (std::size_t i = 0; i < fast.size(); ++i) {
                        ASSERT_EQ(fast[i].clip, plain[i].clip) << i;
                        ASSERT_EQ(fast[i].frame, plain[i].frame) << fast[i].clip.id;
                        // Comparing bits instead of values lets even a difference in the last
                        // place, or between 0 and -0, count as a failure.
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(*fast[i].score),
                                  std::bit_cast<std::uint32_t>(*plain[i].score));
                    }
                }
    }

    // The index holds exactly the trigrams of the stored folds, compared term by term and
    // position by position with an index built afresh from them (FTS5's integrity check does
    // not notice rows that the content table lacks).
    void expectIndexExact()
    {
        // Each occurrence becomes one string of term, row and position. Both lists are sorted
        // alike, so they can be compared directly.
        const auto instances = [](Connection& db, const std::string& vocabulary) {
            return db.fetchAll("SELECT term || ' ' || doc || ' ' || offset AS instance FROM " + vocabulary +
                                   " ORDER BY term, doc, offset",
                               [](const Row& row) { return row.get<std::string>("instance"); });
        };
        // A write is needed because the integrity check is itself an INSERT and the comparison
        // creates temporary tables.
        pool_->write([&](Connection& db) {
            // The check raises an error if the index disagrees with its content. The tables are
            // dropped first because temporary ones last as long as the pooled connection and may
            // remain from the previous call. The fresh index uses the trigram tokenizer with case
            // kept, since the stored text is already folded, and fts5vocab then lists every
            // occurrence in both.
            db.executeScript("INSERT INTO search_index(search_index) VALUES('integrity-check');"
                             "DROP TABLE IF EXISTS temp.fresh_terms; DROP TABLE IF EXISTS temp.fresh_index;"
                             "DROP TABLE IF EXISTS temp.stored_terms;"
                             "CREATE VIRTUAL TABLE temp.fresh_index USING fts5(folded, content='', "
                             "tokenize='trigram case_sensitive 1');"
                             "INSERT INTO temp.fresh_index(rowid,folded) SELECT id,folded FROM main.search_folds;"
                             "CREATE VIRTUAL TABLE temp.fresh_terms USING fts5vocab(temp, fresh_index, 'instance');"
                             "CREATE VIRTUAL TABLE temp.stored_terms USING fts5vocab(main, search_index, 'instance');");
            EXPECT_EQ(instances(db, "temp.stored_terms"), instances(db, "temp.fresh_terms"));
            // No clip may still be waiting to enter the index once a write has ended.
            EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM search_index_deferral"), 0);
        });
    }

    void expectAllEqual()
    {
        expectIndexExact();
        expectMetadataEqual();
        expectVisualEqual();
    }

    // Renames and moves, new search text through the catalogue, revision changes (whose
    // embeddings and text become stale) and retirements.
    void change()
    {
        // Taken once, before the changes, so the clips passed to saveMetadata carry their current
        // revisions. The copy is made so that they can be shuffled.
        const ClipList live = catalogue_->snapshot().clips;
        std::vector<Clip> clips(live.begin(), live.end());
        // The groups below use positions 0 to 99 of the shuffled list. They do not overlap, so
        // each clip undergoes one kind of change.
        ASSERT_GT(clips.size(), 100u);
        std::shuffle(clips.begin(), clips.end(), random_);
        for (std::size_t i = 0; i < 20; ++i) {
            MediaMetadata metadata;
            metadata.duration = 12;
            metadata.width = 640;
            metadata.height = 480;
            metadata.codec = "prores";
            // The words include invalid bytes, so the joined value is made valid UTF-8 before it
            // goes into the metadata.
            metadata.fields = {
                {"Camera", "Model", makeValidUTF8(pick(random_, kWords) + " " + pick(random_, kWords))}};
            catalogue_->saveMetadata(metadata, clips[i]);
        }
        // These changes go straight to the tables and not through the catalogue's methods, so its
        // searches must pick up changes they were not told about.
        pool_->write([&](Connection& db) {
            for (std::size_t i = 20; i < 50; ++i) {
                const std::string folder = pick(random_, kFolders);
                const std::string name = pick(random_, kWords) + "-moved-" + std::to_string(i) + ".mov";
                db.execute("UPDATE assets SET relativePath=?,directory=? WHERE id=?",
                           folder.empty() ? name : folder + "/" + name, folder, clips[i].id);
            }
            // Text and embeddings stored at the old revision stop counting, while those seeded one
            // revision ahead now become current.
            for (std::size_t i = 50; i < 70; ++i)
                db.execute("UPDATE assets SET revision=revision+1 WHERE id=?", clips[i].id);
            for (std::size_t i = 70; i < 80; ++i)
                db.execute("UPDATE assets SET removed=1,revision=revision+1 WHERE id=?", clips[i].id);
            // Without its text row a clip must no longer be found by words that occurred only
            // there.
            for (std::size_t i = 80; i < 90; ++i)
                db.execute("DELETE FROM details WHERE assetID=?", clips[i].id);
            // The cover is the still nearest to ordinal 5. With 4, 5 and 6 gone, 3 and 7 are both
            // two away and the lower one wins, so the cover path changes for clips that have them.
            for (std::size_t i = 90; i < 100; ++i)
                db.execute("DELETE FROM frames WHERE assetID=? AND ordinal IN (4,5,6)", clips[i].id);
        });
    }

    // Scan batches of root R1, each compared once written: new files (some refused by the
    // catalogue halfway through their entry), new files seen again under another name later
    // in their batch, known clips moved, and known clips moved onto other known clips' paths.
    void scanBatches()
    {
        pool_->write([](Connection& db) {
            // Gives every clip an identity that can be worked out from its id, so the batches
            // below can present a known clip under a different path.
            db.execute("UPDATE assets SET identity='inode:' || id");
            // The trigger looks up the path of the clip whose job is being inserted, so the clip's
            // row is already written when the abort comes. The catalogue has to undo that half of
            // the entry, including anything in the index.
            db.execute("CREATE TRIGGER refused_entry BEFORE INSERT ON jobs WHEN (SELECT instr(relativePath,'refused') "
                       "FROM assets WHERE id=new.assetID)>0 BEGIN SELECT RAISE(ABORT,'refused'); END");
        });
        std::vector<Clip> known;
        for (const Clip& clip : catalogue_->snapshot().clips)
            if (clip.rootID == "R1")
                known.push_back(clip);
        std::shuffle(known.begin(), known.end(), random_);
        // Three batches use 30 known clips each, positions 0 to 89.
        ASSERT_GT(known.size(), 90u);
        // A file in the root gets its bare name, without a leading slash.
        const auto inFolder = [&](const std::string& name) {
            const std::string folder = pick(random_, kFolders);
            return folder.empty() ? name : folder + "/" + name;
        };
        // The three batches belong to one scan.
        const std::string scanID = catalogue_->beginScan("R1");
        std::size_t refused = 0;
        for (int batch = 0; batch < 3; ++batch) {
            std::vector<DiscoveredFile> files;
            std::vector<DiscoveredFile> seenAgain;
            for (int i = 0; i < 40; ++i) {
                // Numbers run from 0 to 119 over the three batches, so no two new files share an
                // identity.
                const std::string n = std::to_string(batch * 40 + i);
                const FileStamp stamp{"new:" + n, 10, 2000};
                // Holds for 4, 13, 22 and 31, so four files in each batch are refused and twelve
                // in all.
                const bool refuse = i % 9 == 4;
                refused += refuse ? 1 : 0;
                files.push_back({inFolder(pick(random_, kWords) + "-new-" + n + (refuse ? "-refused" : "") + ".mov"),
                                 stamp});
                // Eight files per batch appear a second time with the same stamp under another
                // name. No multiple of five is among the refused numbers, so each of them was
                // accepted the first time.
                if (i % 5 == 0)
                    seenAgain.push_back({inFolder(pick(random_, kWords) + "-again-" + n + ".mp4"), stamp});
            }
            // Batch 0 uses known clips 0 to 29, batch 1 uses 30 to 59 and batch 2 uses 60 to 89,
            // so no clip is moved twice.
            const auto knownClip = [&](int i) -> const Clip& { return known[static_cast<std::size_t>(batch * 30 + i)]; };
            for (int i = 0; i < 10; ++i) {
                files.push_back({inFolder(pick(random_, kWords) + "-moved-" + knownClip(i).id + ".mov"),
                                 {"inode:" + knownClip(i).id, 100, 5.5}});
                // Clips 10 to 19 of the group take over the paths of clips 20 to 29, which are not
                // listed under any path of their own in this batch.
                files.push_back({knownClip(20 + i).relativePath, {"inode:" + knownClip(10 + i).id, 100, 5.5}});
            }
            // The repeats are appended after the shuffle, so the second sighting of a file comes
            // later than the first.
            std::shuffle(files.begin(), files.end(), random_);
            files.insert(files.end(), seenAgain.begin(), seenAgain.end());
            // Failed entries are handed back and not thrown, so the other files of the batch are
            // still written.
            const std::vector<std::exception_ptr> errors = catalogue_->discoverBatch("R1", files, scanID);
            SCOPED_TRACE("batch " + std::to_string(batch));
            // Compared before the next batch, which could otherwise cover up an index that was
            // incomplete for a while.
            expectAllEqual();
            // The number of errors must equal the number of names containing the marker: a refused
            // entry is reported, and no other file fails along with it.
            EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const auto& error) { return error != nullptr; }),
                      std::count_if(files.begin(), files.end(), [](const DiscoveredFile& file) {
                          return file.relativePath.find("refused") != std::string::npos;
                      }));
        }
        EXPECT_GT(refused, 0u);
        // Removed so that the trigger does not act on anything written after the scan.
        pool_->write([](Connection& db) { db.execute("DROP TRIGGER refused_entry"); });
    }

    // Declared before the catalogue and the pool, and therefore destroyed after both have closed
    // their connections to the files in it.
    test::CatalogueFolder folder_;
    // Optional so that a test can choose the schema before opening, and can close and reopen it.
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> pool_;
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random_{20261217};
    std::vector<std::vector<float>> vectors_;
};

TEST(EmbeddingSimilarities, EqualTheOneAtATimeScoresBitForBit)
{
    // Magnitudes far apart, subnormals and signed zeros: any other order of a blob's terms,
    // or a fused multiply-add, rounds differently on some of these.
    std::mt19937 random(7);
    const float spread[] = {1e8f, -1e8f, 1.0f, 1e-3f, 3.3e-7f, 1e-40f, -0.0f, 0.0f, 12345.678f, -7.25f};
    const auto vector = [&] {
        std::vector<float> values(kEmbeddingDimensions);
        for (float& value : values)
            value = spread[random() % std::size(spread)] * std::uniform_real_distribution<float>(0.5f, 2.0f)(random);
        return values;
    };
    const std::vector<float> query = vector();
    const std::span<const float, kEmbeddingDimensions> fixed(query.data(), kEmbeddingDimensions);
    std::vector<std::vector<std::uint8_t>> blobs;
    // One blob for each place in the largest batch.
    for (std::size_t index = 0; index < kSimilarityBatch; ++index)
        blobs.push_back(encodeEmbedding(vector()));
    // Starts at 0, so the empty batch and every partly filled one are covered as well as the full
    // one.
    for (std::size_t count = 0; count <= kSimilarityBatch; ++count) {
        // The blobs are passed as separate pointers and picked in steps of seven, so the function
        // cannot count on their being in storage order.
        std::vector<const std::uint8_t*> batch;
        for (std::size_t index = 0; index < count; ++index)
            batch.push_back(blobs[(index * 7) % blobs.size()].data());
        // Filled with NaN beforehand, so a place that the function leaves unwritten does not pass
        // for a score.
        std::vector<float> scores(count, std::nanf(""));
        embeddingSimilarities(batch, fixed, scores);
        for (std::size_t index = 0; index < count; ++index) {
            const float alone = embeddingSimilarity(std::span<const std::uint8_t, kEmbeddingBlobSize>(batch[index], kEmbeddingBlobSize), fixed);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(scores[index]), std::bit_cast<std::uint32_t>(alone))
                << count << " blobs, blob " << index;
        }
    }
}

TEST_F(SearchEquivalence, SearchesEqualThePlainScanBeforeAndAfterChanges)
{
    open();
    expectAllEqual();
    change();
    expectAllEqual();
}

// The scan comes first, so change() then also works on clips that entered the index through a
// batch.
TEST_F(SearchEquivalence, SearchesEqualThePlainScanAfterEveryScanBatch)
{
    open();
    scanBatches();
    change();
    expectAllEqual();
}

TEST_F(SearchEquivalence, SearchesEqualThePlainScanAfterReopening)
{
    open();
    change();
    // Pool and catalogue are both closed before the reopening, so the new catalogue has to rely on
    // what is stored on disk.
    pool_.reset();
    catalogue_.reset();
    catalogue_.emplace(folder_.storage(), fourThreads());
    pool_ = folder_.pool();
    expectAllEqual();
}

TEST_F(SearchEquivalence, OlderCatalogueSearchesEqualThePlainScanOnceUpgraded)
{
    // The clips are written at this level and gain their folded text and index during the upgrade,
    // so the first comparison tests the upgrade itself.
    open("agent-shotlists-v6");
    expectAllEqual();
    change();
    expectAllEqual();
}

TEST_F(SearchEquivalence, CatalogueIndexingEveryClipAtOnceSearchesEqualThePlainScanOnceUpgraded)
{
    open("changed-clips-v8");
    expectAllEqual();
    // Batches written after the upgrade show that new clips are also indexed correctly in a
    // catalogue that was not created at the current schema.
    scanBatches();
    change();
    expectAllEqual();
}

} // namespace
} // namespace quorv
