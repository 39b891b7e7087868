// The services the agent handlers run over, as the application builds them: an indexing
// engine and the retrieval service (with its job registry) over one catalogue, and the
// library's handler table over them. Destroying it stops and joins every agent job.
#pragma once

#include "QuorvCore/Agent/LibraryHandlers.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Search/RetrievalService.h"

#include <filesystem>
#include <utility>

namespace quorv::test {

struct AgentServices {
    AgentServices(Catalogue& catalogue, const std::filesystem::path& modelFolder,
                  IndexEngine::Options engineOptions = {})
        : engine(catalogue, std::move(engineOptions))
        , retrieval(catalogue, engine, RetrievalOptions{modelFolder})
        , handlers(QuorvMCP::libraryHandlers(retrieval, modelFolder))
    {
    }

    IndexEngine engine;
    RetrievalService retrieval;
    MCPHandlers handlers;
};

} // namespace quorv::test
