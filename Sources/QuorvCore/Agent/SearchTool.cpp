/*
 * Answers one page of a library search. The arguments are checked before the search runs; then
 * hits, records and total are gathered between two readings of the catalogue's change counter, and
 * if it has moved the page is dropped and the call fails with catalogueChanged. A caller that
 * sends the returned generation along with its next request learns of a change between pages in
 * the same way.
 */
#include "QuorvCore/Agent/SearchTool.h"

#include "QuorvCore/Agent/ArgumentValidation.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/SearchResponse.h"
#include "QuorvCore/Agent/ToolArguments.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Search/RetrievalService.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/Unicode.h"

#include <nlohmann/json.hpp>

namespace quorv::QuorvMCP {

namespace {

constexpr std::size_t kMaxQueryLength = 2000;
constexpr std::int64_t kMaxLimit = 100;
constexpr std::int64_t kMaxOffset = 1'000'000;

} // namespace

ToolOutput searchLibrary(RetrievalService& retrieval, const nlohmann::json& arguments, std::stop_token stop)
{
    const Catalogue& catalogue = retrieval.catalogue();
    const std::int64_t generation = catalogue.generation();
    if (const auto given = integerArgument(arguments, "generation"); given && *given != generation)
        throw LibraryWorkError(LibraryWorkError::Code::catalogueChanged);

    const std::string query = stringArgument(arguments, "query").value_or("");
    const std::string mode = stringArgument(arguments, "mode").value_or("metadata");
    // The length is counted in graphemes and not in bytes, so 2000 letters "é" pass although they
    // take more than 2000 bytes in UTF-8.
    if (graphemeCount(query) > kMaxQueryLength || (mode != "metadata" && mode != "visual"))
        throw MCPError(MCPError::Kind::invalidParams, "Use metadata or visual mode with a query up to 2000 characters");
    const SearchFilters filters = parseFilters(objectArgument(arguments, "filters"));
    const std::int64_t limit = integerArgument(arguments, "limit").value_or(20);
    const std::int64_t offset = integerArgument(arguments, "offset").value_or(0);
    if (limit < 1 || limit > kMaxLimit || offset < 0 || offset > kMaxOffset)
        throw MCPError(MCPError::Kind::invalidParams, "Limit must be 1–100 and offset nonnegative");
    const bool newestFirst = booleanArgument(arguments, "newest_first").value_or(false);
    // A visual search with a blank query runs as a metadata search, yet the reply still names the
    // mode "visual" that was given.
    const bool visual = mode == "visual" && !trimWhitespaceAndNewlines(query).empty();

    // One hit beyond the page is asked for: with limit 20 the search is given 21, and a 21st hit
    // is cut off below. The next offset does not depend on it but on the total.
    std::vector<SearchHit> hits = retrieval.search(query, visual, filters, newestFirst, limit + 1, offset, stop);
    if (hits.size() > static_cast<std::size_t>(limit))
        hits.resize(static_cast<std::size_t>(limit));
    SearchResponse response;
    response.mode = mode;
    response.query = query;
    response.generation = generation;
    for (const SearchHit& hit : hits)
        response.results.emplace_back(hit, catalogue, false);
    const std::string model(CLIPEncoder::modelID);
    // The choice follows visual and not mode, so that the total is counted for the same kind of
    // search that found the hits; a blank visual query gets the metadata count.
    response.total = visual ? catalogue.visualClipCount(filters, model) : catalogue.searchCount(query, filters);
    if (catalogue.generation() != generation)
        throw LibraryWorkError(LibraryWorkError::Code::catalogueChanged);
    // Counts the results really returned: offset 40 with 20 results and a total of 75 gives 60.
    // Offset 60 with 15 results gives 75, which is not below the total, so that page gets no next
    // offset.
    const std::int64_t next = offset + static_cast<std::int64_t>(response.results.size());
    if (next < response.total)
        response.nextOffset = next;
    // Counted for the model alone: neither the query nor the filters narrow this number.
    response.indexedFrames = catalogue.embeddingCount(model);
    return {nlohmann::json(response), {}};
}

} // namespace quorv::QuorvMCP
