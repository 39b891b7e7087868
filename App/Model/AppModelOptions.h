// What the model is built from: the command line and every interval and limit it uses,
// with the application's values as defaults (tests shorten them).
#pragma once

#include "App/Model/ExactPlayer.h"
#include "App/Model/LaunchArguments.h"
#include "App/Model/SearchRequest.h"
#include "QuorvCore/Agent/MCPSettings.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Media/MetadataEnricher.h"
#include "QuorvCore/Search/RetrievalService.h"
#include "QuorvCore/Support/ResourceFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>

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
    // The bridge program named by the desktop assistant's snippet.
    std::filesystem::path bridgePath = MCPSettings::installedBridgePath();
    // Where the connection guide is read from.
    std::filesystem::path resourceFolder = ::quorv::resourceFolder();
    // How long the search waits for the next change of its inputs before it runs.
    std::chrono::milliseconds searchDebounce{200};
    // The clip viewer's player: its position ticks, and whether it is silent.
    ExactPlayer::Options player;
    bool mutePlayers = false;
    // How long the pointer rests on a tile before its hover preview starts.
    std::chrono::milliseconds hoverDelay{350};
    // Called on the task's thread as a search or a range inspection starts, before the
    // service is asked (tests count and hold them here).
    std::function<void(const SearchRequest&, std::stop_token)> searchStarting;
    std::function<void(std::stop_token)> inspectionStarting;
    // Called on the task's thread as a discovery load starts.
    std::function<void(std::stop_token)> discoveryStarting;
};

} // namespace quorv
