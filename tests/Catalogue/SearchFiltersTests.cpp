/*
 * Checks that two SearchFilters are equal only when the listed fields agree, even where a field
 * holds a value that filters nothing. A table of setters changes one field at a time, and each
 * result is compared with the empty filter and with a second filter set the same way.
 */
#include "QuorvCore/Records/SearchFilters.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorv {
namespace {

// A filter that sets a field to a value that imposes nothing is still not the empty filter:
// the application tells "any filter active" by equality with the empty one.
TEST(SearchFilters, EveryFieldTakesPartInEquality)
{
    // Values such as "", 0 and false are the ones that would be lost if an unset field were stored
    // as a plain default. A new filter field needs an entry here to be covered.
    const std::vector<std::pair<const char*, std::function<void(SearchFilters&)>>> setters = {
        {"rootID", [](SearchFilters& f) { f.rootID = ""; }},
        {"collectionID", [](SearchFilters& f) { f.collectionID = "C"; }},
        {"favoritesOnly", [](SearchFilters& f) { f.favoritesOnly = false; }},
        {"directory", [](SearchFilters& f) { f.directory = ""; }},
        {"codec", [](SearchFilters& f) { f.codec = "h264"; }},
        {"fileType", [](SearchFilters& f) { f.fileType = "mov"; }},
        {"orientation", [](SearchFilters& f) { f.orientation = "diagonal"; }},
        {"status", [](SearchFilters& f) { f.status = "issues"; }},
        {"minimumDuration", [](SearchFilters& f) { f.minimumDuration = 0; }},
        {"maximumDuration", [](SearchFilters& f) { f.maximumDuration = 0; }},
        {"minimumLongEdge", [](SearchFilters& f) { f.minimumLongEdge = 0; }},
        {"dateFrom", [](SearchFilters& f) { f.dateFrom = 0; }},
        {"dateTo", [](SearchFilters& f) { f.dateTo = 0; }},
    };
    EXPECT_EQ(SearchFilters(), SearchFilters());
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        SearchFilters filter;
        set(filter);
        EXPECT_NE(filter, SearchFilters());
        // Without this second filter, a comparison that always reported a difference would pass.
        SearchFilters same;
        set(same);
        EXPECT_EQ(filter, same);
    }
    // Favourites have three states: the table covers unset against false, and this covers true
    // against false.
    SearchFilters favourites;
    favourites.favoritesOnly = true;
    SearchFilters notFavourites;
    notFavourites.favoritesOnly = false;
    EXPECT_NE(favourites, notFavourites);
}

} // namespace
} // namespace quorv
