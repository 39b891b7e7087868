// The services the agent handlers run over, as the application builds them: the retrieval
// service, an indexing engine and the job registry over one catalogue, and the library's
// handler table over them. Destroying it stops and joins every agent job.
#pragma once

#include "QuorvCore/Agent/LibraryHandlers.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "QuorvCore/Indexing/LibraryJobs.h"
#include "QuorvCore/Search/RetrievalService.h"

#include <filesystem>

namespace quorv::test {

struct AgentServices {
    AgentServices(Catalogue& catalogue, const std::filesystem::path& modelFolder)
        : retrieval(catalogue, RetrievalOptions{modelFolder})
        , engine(catalogue)
        , jobs(catalogue, engine)
        , handlers(QuorvMCP::libraryHandlers(retrieval, jobs, modelFolder))
    {
    }

    RetrievalService retrieval;
    IndexEngine engine;
    LibraryJobs jobs;
    MCPHandlers handlers;
};

} // namespace quorv::test
