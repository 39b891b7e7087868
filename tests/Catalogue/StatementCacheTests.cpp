// The prepared-statement cache of the catalogue's connections stays bounded: search SQL
// differs with each query's word count and filters, and thousands of varied searches must
// not leave thousands of statements on the reader connections.
#include "QuorvCore/Catalogue/Database/Connection.h"

#include "CatalogueFixture.h"
#include "OrganizationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quorv {
namespace {

TEST(StatementCache, VariedSearchesKeepEveryReaderWithinTheBound)
{
    constexpr int kReaders = 2;
    constexpr int kSearches = 5'000;
    test::CatalogueFolder folder;
    CatalogueOptions options;
    options.readerCount = kReaders;
    const Catalogue catalogue(folder.storage(), options);

    // Up to 60 words, three filter shapes, both orders, pages and counts: about 540
    // distinct SQL texts, run from two threads so both readers take part.
    std::vector<std::jthread> searchers;
    for (int thread = 0; thread < kReaders; ++thread)
        searchers.emplace_back([&catalogue, thread] {
            for (int search = thread; search < kSearches; search += kReaders) {
                std::string query;
                for (int word = 0; word <= search % 60; ++word)
                    query += "word" + std::to_string(word) + " ";
                SearchFilters filters;
                if (search % 3 == 1)
                    filters.favoritesOnly = true;
                if (search % 3 == 2)
                    filters.fileType = "mov";
                if (search % 4 < 2)
                    EXPECT_TRUE(catalogue.search(query, filters, search % 4 == 0, 20, 0).empty());
                else
                    EXPECT_EQ(catalogue.searchCount(query, filters), 0);
            }
        });
    searchers.clear();

    const std::vector<std::size_t> held = CatalogueTestHooks::readerStatementCounts(catalogue, kReaders);
    ASSERT_EQ(held.size(), std::size_t{kReaders});
    for (const std::size_t statements : held) {
        EXPECT_GT(statements, 0u);
        EXPECT_LE(statements, Connection::kStatementCacheSize);
    }
}

} // namespace
} // namespace quorv
