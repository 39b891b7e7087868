// The handler table the agent server runs for the library: one handler per tool, and the
// resources and prompt methods. Built once by the server's owner; the handlers keep
// references to the services, which must outlive the server.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <filesystem>

namespace quorv {

class RetrievalService;

namespace QuorvMCP {

// Tools over the retrieval service, its catalogue and its agent job registry, which the
// table's stopJobs stops. `modelFolder` is the folder the service reads its visual-search
// model from, which the statistics report on.
MCPHandlers libraryHandlers(RetrievalService& retrieval, std::filesystem::path modelFolder);

} // namespace QuorvMCP
} // namespace quorv
