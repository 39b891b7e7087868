// The archive's one search: debounced, run on a task with its count, published only while
// it is the latest one asked for.
#include "App/Model/AppModel.h"

#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/Unicode.h"

#include <algorithm>

namespace quorv {

namespace {

constexpr int kMetadataPage = 100;
constexpr int kVisualPage = 20;
constexpr int kMostHits = 10'000;

} // namespace

void AppModel::refreshSearch()
{
    tasks_.retire(std::move(searchTask_));
    searchRequest_ = SearchRequest{
        .query = searchQuery_.toStdString(),
        .visual = searchMode_ == QStringLiteral("visual"),
        .filters = effectiveFilters(),
        .newestFirst = sortNewest_,
        .limit = displayLimit_,
    };
    ++searchNumber_;
    setSearching(true);
    setSearchError(std::nullopt);
    searchDebounce_.start();
}

void AppModel::runSearch()
{
    if (quitting_)
        return;
    RetrievalService& retrieval = *retrieval_;
    Catalogue& catalogue = *catalogue_;
    searchTask_ = ModelTask::start(
        this,
        [&retrieval, &catalogue, request = searchRequest_,
         starting = options_.searchStarting](std::stop_token stop) -> std::pair<std::vector<SearchHit>, std::int64_t> {
            if (starting)
                starting(request, stop);
            std::vector<SearchHit> hits = retrieval.search(request.query, request.visual, request.filters,
                                                           request.newestFirst, request.limit, 0, stop);
            const std::int64_t total = request.visual && !trimWhitespaceAndNewlines(request.query).empty()
                                           ? catalogue.visualClipCount(request.filters, std::string(CLIPEncoder::modelID))
                                           : catalogue.searchCount(request.query, request.filters);
            throwIfCancelled(stop);
            return {std::move(hits), total};
        },
        [this, number = searchNumber_](auto outcome) { finishSearch(number, std::move(outcome)); });
}

void AppModel::finishSearch(std::uint64_t number,
                            TaskOutcome<std::pair<std::vector<SearchHit>, std::int64_t>> outcome)
{
    // A newer search owns the fields, whatever this one ended with.
    if (number != searchNumber_)
        return;
    try {
        auto& [hits, total] = outcome.value();
        setSearchHits(std::move(hits));
        setSearchTotal(total);
        setSearching(false);
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        setSearchHits({});
        setSearchTotal(0);
        setSearching(false);
        setSearchError(QString::fromUtf8(error.what()));
    }
}

void AppModel::searchTextChanged()
{
    displayLimit_ = searchMode_ == QStringLiteral("visual") && !searchQuery_.isEmpty() ? kVisualPage : kMetadataPage;
    refreshSearch();
}

void AppModel::loadMore()
{
    const int step = searchMode_ == QStringLiteral("visual") ? kVisualPage : kMetadataPage;
    displayLimit_ = std::min(kMostHits, displayLimit_ + step);
    refreshSearch();
}

void AppModel::clearSearch()
{
    setSearchQuery(QString());
    setFilters(SearchFilters{});
}

} // namespace quorv
