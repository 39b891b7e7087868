// Metadata search and its count: the clip select list under the shared condition, paged in
// SQL. Both bind the same condition (the index chosen for the same words in the same read),
// so the count is the size of the set the pages cover.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/Database/SearchStatements.h"
#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"

namespace quorv {

std::vector<Clip> Catalogue::search(std::string_view query, const SearchFilters& filters, bool newestFirst,
                                    std::int64_t limit, std::int64_t offset) const
{
    return read([&](Connection& db) {
        const SearchCondition condition = conditions(
            filters, query, indexedWords(db, *searchWordStatistics_, readGeneration(db), searchWords(query)));
        // The page's ids first, so the clip columns (the cover look-up among them) are read
        // for the page only, not for every match the sort goes through.
        const std::string order = newestFirst ? " ORDER BY COALESCE(a.captured,a.modified) DESC,a.id"
                                              : " ORDER BY a.relativePath COLLATE NOCASE,a.id";
        const std::string sql = clipQuery("a.id IN (" + std::string(kSearchIDsHead) + condition.text + order +
                                          " LIMIT ? OFFSET ?)" + order);
        Statement statement = db.prepare(sql);
        const int next = bindSearchArguments(statement, condition.arguments);
        statement.bind(next, clampedSearchLimit(limit));
        statement.bind(next + 1, clampedSearchOffset(offset));
        std::vector<Clip> clips;
        while (statement.step())
            clips.push_back(readClip(statement.row()));
        return clips;
    });
}

std::int64_t Catalogue::searchCount(std::string_view query, const SearchFilters& filters) const
{
    return read([&](Connection& db) {
        const SearchCondition condition = conditions(
            filters, query, indexedWords(db, *searchWordStatistics_, readGeneration(db), searchWords(query)));
        const std::string sql = std::string(kSearchCountHead) + condition.text;
        Statement statement = db.prepare(sql);
        bindSearchArguments(statement, condition.arguments);
        return statement.step() ? statement.row().at<std::int64_t>(0).value_or(0) : std::int64_t{0};
    });
}

} // namespace quorv
