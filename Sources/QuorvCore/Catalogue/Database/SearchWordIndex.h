// The folded text the search words are looked for in, stored per clip, and its trigram index:
// keeping the stored folds made by the fold this program runs, and choosing the query words
// the index narrows. Internal: included only by the core's Catalogue*.cpp files.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorv {

class Connection;

// The stored folds were made by the fold this program runs. Read first at opening, so that
// a catalogue whose write lock another program holds still opens when nothing is to refill.
bool searchFoldsCurrent(Connection& db);

// Inside a write at opening, after the migrations: refills the stored folds (and so the
// index) when they were made by another fold version than this program's, and records it.
void refreshSearchFolds(Connection& db);

// Inside a write: runs the work with the index rows of the clips it adds left out, then adds
// them in one pass before the transaction commits, so readers never see them missing. FTS5
// writes its pending rows out at every savepoint it takes part in, so a batch that takes a
// savepoint per file and indexed each new clip at once would write an index segment per file.
void withNewClipsIndexedAtEnd(Connection& db, const std::function<void()>& work);

// The index's term statistics a search consults: how many clips hold a trigram, and how
// many clips there are. Reading a common trigram's count walks its whole list of clips, which
// cost more than the search it decides on, so counts are kept while the change counter stands
// still (every write that changes the stored folds moves it).
class SearchWordStatistics {
public:
    // Both read in a transaction whose change counter is `generation`.
    std::int64_t clipsHolding(Connection& db, std::int64_t generation, const std::string& trigram);
    std::int64_t clipCount(Connection& db, std::int64_t generation);

private:
    // Drops what was kept at another counter value, or when too many trigrams are kept.
    void keepOnly(std::int64_t generation);

    std::mutex mutex_;
    std::int64_t generation_ = -1;
    std::unordered_map<std::string, std::int64_t> holding_;
    std::int64_t clipCount_ = -1;
};

// The word worth answering from the index, if any: of the words of three characters or
// more, the one whose rarest trigram the fewest clips hold (the index's term statistics),
// when at most half of the clips hold it (a word in most clips is found faster by the plain
// scan). Every word's exact condition follows either way, so this choice changes speed only.
// `generation`: the change counter of the transaction `db` reads in.
std::set<std::string> indexedWords(Connection& db, SearchWordStatistics& statistics, std::int64_t generation,
                                   const std::vector<std::string>& words);

// The word as one FTS5 string: in double quotes, each quote doubled, never query syntax.
std::string indexPhrase(std::string_view word);

} // namespace quorv
