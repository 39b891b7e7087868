// Builds the discover page's ideas: each scene template is searched visually and becomes an
// idea when at least three good clips match, unless the user dismissed that idea. Keeps no
// state of its own; the page makes a new one each time it loads.
#pragma once

#include "QuorvCore/Records/DiscoveryIdea.h"

#include <stop_token>
#include <vector>

namespace quorv {

class Catalogue;
class RetrievalService;

class DiscoveryService {
public:
    // Both must outlive the service.
    DiscoveryService(Catalogue& catalogue, RetrievalService& retrieval) noexcept;

    // Zero to eight ideas in template order. Throws Cancelled, VisualError(notPrepared)
    // while no embedding is stored, and the search's and state read's errors; no partial
    // list is ever returned.
    std::vector<DiscoveryIdea> ideas(std::stop_token stop = {}) const;

private:
    Catalogue& catalogue_;
    RetrievalService& retrieval_;
};

} // namespace quorv
