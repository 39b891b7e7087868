// What the model is built from: the command line and every interval and limit it uses,
// with the application's values as defaults (tests shorten them).
#pragma once

#include "App/Model/LaunchArguments.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Media/MetadataEnricher.h"
#include "QuorvCore/Search/RetrievalService.h"

#include <chrono>

namespace quorv {

struct AppModelOptions {
    LaunchArguments arguments;
    // How often the catalogue's change counter is compared with the snapshot shown.
    std::chrono::milliseconds pollInterval{1000};
    // How long a source look-up waits after a volume or wake notification (a burst of
    // notifications gives one look-up).
    std::chrono::milliseconds lookupDelay{500};
    CatalogueOptions catalogue;
    IndexEngine::Options engine;
    RetrievalOptions retrieval;
    MetadataEnricher::Options enrichment;
    // The agent server's limit for one request.
    std::chrono::milliseconds requestTimeout{30'000};
};

} // namespace quorv
