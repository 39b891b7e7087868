#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"

#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Support/Unicode.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace quorv {

namespace {

// The index cuts words into trigrams of characters; a shorter word cannot be looked up.
constexpr std::size_t kTrigram = 3;

// The byte offsets at which the word's characters start, and its length last.
std::vector<std::size_t> characterStarts(std::string_view word)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(word.data());
    const auto length = static_cast<std::int32_t>(word.size());
    std::vector<std::size_t> starts;
    for (std::int32_t i = 0; i < length;) {
        starts.push_back(static_cast<std::size_t>(i));
        U8_FWD_1(bytes, i, length);
    }
    starts.push_back(word.size());
    return starts;
}

// Far more trigrams than a session's searches use; the bound only keeps odd queries from
// growing the statistics without end.
constexpr std::size_t kKeptTrigrams = 4096;

// The fewest clips holding any one trigram of the word: at least as many as hold the word.
std::int64_t fewestHolding(Connection& db, SearchWordStatistics& statistics, std::int64_t generation,
                           std::string_view word, const std::vector<std::size_t>& starts)
{
    std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i + kTrigram < starts.size(); ++i)
        fewest = std::min(fewest, statistics.clipsHolding(db, generation,
                                                          std::string(word.substr(starts[i], starts[i + kTrigram] - starts[i]))));
    return fewest;
}

} // namespace

bool searchFoldsCurrent(Connection& db)
{
    return db.queryValue<std::string>("SELECT version FROM search_fold_state WHERE id=1") == foldVersion();
}

void refreshSearchFolds(Connection& db)
{
    const std::string version = foldVersion();
    const auto stored = db.queryValue<std::string>("SELECT version FROM search_fold_state WHERE id=1");
    if (stored == version)
        return;
    // No version yet: the migration has just filled the folds with this program's fold.
    if (stored)
        db.execute("UPDATE search_folds SET folded=(SELECT v.folded FROM clip_fold_text v WHERE "
                   "v.assetID=search_folds.assetID)");
    db.execute("INSERT OR REPLACE INTO search_fold_state(id,version) VALUES(1,?)", version);
}

void withNewClipsIndexedAtEnd(Connection& db, const std::function<void()>& work)
{
    // Rows added from here on get ids above the largest one (INTEGER PRIMARY KEY picks max+1);
    // one that reuses an id at or below it, after the rows above were deleted, is indexed at once.
    db.execute("INSERT INTO search_index_deferral(id,above) SELECT 1,COALESCE(MAX(id),0) FROM search_folds");
    work();
    db.execute("INSERT INTO search_index(rowid,folded) SELECT id,folded FROM search_folds "
               "WHERE id>(SELECT above FROM search_index_deferral WHERE id=1)");
    db.execute("DELETE FROM search_index_deferral");
}

void SearchWordStatistics::keepOnly(std::int64_t generation)
{
    if (generation_ != generation || holding_.size() >= kKeptTrigrams) {
        holding_.clear();
        clipCount_ = generation_ == generation ? clipCount_ : -1;
        generation_ = generation;
    }
}

std::int64_t SearchWordStatistics::clipsHolding(Connection& db, std::int64_t generation, const std::string& trigram)
{
    {
        const std::scoped_lock lock(mutex_);
        keepOnly(generation);
        if (const auto found = holding_.find(trigram); found != holding_.end())
            return found->second;
    }
    const std::int64_t holding =
        db.queryValue<std::int64_t>("SELECT doc FROM search_index_terms WHERE term=?", trigram).value_or(0);
    const std::scoped_lock lock(mutex_);
    keepOnly(generation);
    holding_.insert_or_assign(trigram, holding);
    return holding;
}

std::int64_t SearchWordStatistics::clipCount(Connection& db, std::int64_t generation)
{
    {
        const std::scoped_lock lock(mutex_);
        keepOnly(generation);
        if (clipCount_ >= 0)
            return clipCount_;
    }
    const std::int64_t count = db.queryValue<std::int64_t>("SELECT COUNT(*) FROM search_folds").value_or(0);
    const std::scoped_lock lock(mutex_);
    keepOnly(generation);
    clipCount_ = count;
    return count;
}

std::set<std::string> indexedWords(Connection& db, SearchWordStatistics& statistics, std::int64_t generation,
                                   const std::vector<std::string>& words)
{
    // The index answers a word by reading every trigram's list of clips, so one narrowing
    // word is enough: the exact comparisons of the others then read only the rows it left.
    std::optional<std::string> narrowest;
    std::int64_t fewest = 0;
    for (const std::string& word : words) {
        const std::vector<std::size_t> starts = characterStarts(word);
        if (starts.size() <= kTrigram || word.find('\0') != std::string::npos)
            continue;
        const std::int64_t holding = fewestHolding(db, statistics, generation, word, starts);
        if (!narrowest || holding < fewest) {
            narrowest = word;
            fewest = holding;
        }
    }
    if (!narrowest || fewest * 2 > statistics.clipCount(db, generation))
        return {};
    return {*narrowest};
}

std::string indexPhrase(std::string_view word)
{
    std::string phrase = "\"";
    for (const char c : word) {
        if (c == '"')
            phrase += '"';
        phrase += c;
    }
    phrase += '"';
    return phrase;
}

} // namespace quorv
