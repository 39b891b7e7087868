/*
 * Runs the scene templates one after another through a visual search, reduces each result to its
 * discovery hits, and derives an id from title and hits. The catalogue's state under that id then
 * decides whether the idea is kept and which shotlist it carries.
 */
#include "QuorvCore/Search/DiscoveryService.h"

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Search/RetrievalService.h"
#include "QuorvCore/Search/SceneTemplates.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

namespace {

// Hits asked of each template's search; more than an idea shows, since some fall short.
constexpr std::int64_t kSearchLimit = 12;

} // namespace

DiscoveryService::DiscoveryService(Catalogue& catalogue, RetrievalService& retrieval) noexcept
    : catalogue_(catalogue)
    , retrieval_(retrieval)
{
}

std::vector<DiscoveryIdea> DiscoveryService::ideas(std::stop_token stop) const
{
    std::vector<DiscoveryIdea> ideas;
    for (const SceneTemplate& scene : kSceneTemplates) {
        throwIfCancelled(stop);
        std::vector<SearchHit> hits = discoveryHits(
            retrieval_.search(scene.query, true, SearchFilters{}, false, kSearchLimit, 0, stop));
        if (hits.empty())
            continue;
        // Needs hits intact, so it comes before the push below, which moves them away. A template
        // without hits never reaches the state read.
        std::string id = discoveryIdeaID(scene.title, hits);
        DiscoveryState state = catalogue_.discoveryState(id);
        if (state.dismissed)
            continue;
        ideas.push_back({std::move(id), std::string(scene.title), std::string(scene.description),
                         std::string(scene.category), std::move(hits), std::move(state.shotlistID)});
    }
    return ideas;
}

} // namespace quorv
