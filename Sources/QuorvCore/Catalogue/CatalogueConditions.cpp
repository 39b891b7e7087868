// The one filter builder behind the metadata search, its count, the visual ranking and the
// visual clip count. Fragments are added in a fixed order so that equal filters always give
// the same SQL text (and so the same cached prepared statement).
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/SearchWordIndex.h"

namespace quorv {

SearchCondition Catalogue::conditions(const SearchFilters& filters, std::string_view query,
                                      const std::set<std::string>& indexedWords)
{
    SearchCondition condition{"a.removed=0", {}};
    const auto add = [&condition](std::string_view fragment, auto... arguments) {
        condition.text += " AND ";
        condition.text += fragment;
        (condition.arguments.emplace_back(std::move(arguments)), ...);
    };

    if (filters.rootID)
        add("a.rootID=?", *filters.rootID);
    if (filters.collectionID)
        add("EXISTS(SELECT 1 FROM collection_members m WHERE m.assetID=a.id AND m.collectionID=?)",
            *filters.collectionID);
    if (filters.favoritesOnly.value_or(false))
        add("a.favorite=1");
    if (filters.directory && !filters.directory->empty())
        add("(a.directory=? OR instr(a.directory,?)=1)", *filters.directory, *filters.directory + "/");
    if (filters.codec)
        add("a.codec=? COLLATE NOCASE", *filters.codec);
    if (filters.fileType)
        add("lower(a.relativePath) LIKE ? ESCAPE '\\'", fileTypePattern(*filters.fileType));
    if (filters.status == "issues")
        add("(a.available=0 OR r.available=0 OR j.state='failed')");
    else if (filters.status)
        add("(CASE WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE j.state END)=?", *filters.status);
    if (filters.orientation == "portrait")
        add("a.height>a.width AND a.width>0");
    else if (filters.orientation == "landscape")
        add("a.width>a.height AND a.height>0");
    else if (filters.orientation == "square")
        add("a.width=a.height AND a.width>0");
    if (filters.minimumDuration)
        add("a.duration>=?", *filters.minimumDuration);
    if (filters.maximumDuration)
        add("a.duration<=?", *filters.maximumDuration);
    if (filters.minimumLongEdge)
        add("MAX(a.width,a.height)>=?", *filters.minimumLongEdge);
    if (filters.dateFrom)
        add("COALESCE(a.captured,a.modified)>=?", *filters.dateFrom);
    if (filters.dateTo)
        add("COALESCE(a.captured,a.modified)<=?", *filters.dateTo);
    // The stored fold is the clip's path and current search text folded as one string; the
    // index only narrows the rows the exact comparison then reads, on the fold row the index
    // gave (one per clip), not on a second look-up of it. The words the index does not narrow
    // are compared on one read of the fold: a fold of several kilobytes is read once per row,
    // not once per word.
    std::vector<std::string> comparedWords;
    for (std::string& word : searchWords(query)) {
        if (indexedWords.contains(word)) {
            std::string phrase = indexPhrase(word);
            add("a.id IN (SELECT s.assetID FROM search_folds s WHERE s.id IN (SELECT rowid FROM search_index WHERE "
                "search_index MATCH ?) AND instr(s.folded,?)>0)",
                std::move(phrase), std::move(word));
        } else {
            comparedWords.push_back(std::move(word));
        }
    }
    if (!comparedWords.empty()) {
        std::string comparisons;
        for (std::string& word : comparedWords) {
            comparisons += comparisons.empty() ? "instr(s.folded,?)>0" : " AND instr(s.folded,?)>0";
            condition.arguments.emplace_back(std::move(word));
        }
        condition.text += " AND (SELECT " + comparisons + " FROM search_folds s WHERE s.assetID=a.id)";
    }
    return condition;
}

} // namespace quorv
