// The handler table the agent server runs for the library: one handler per tool, and the
// resources and prompt methods. Built once by the server's owner; the handlers keep
// references to the services, which must outlive the server.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <filesystem>

namespace quorv {

class Catalogue;

namespace QuorvMCP {

// `modelFolder` is where the statistics look for the visual-search model files.
MCPHandlers libraryHandlers(Catalogue& catalogue, std::filesystem::path modelFolder);

} // namespace QuorvMCP
} // namespace quorv
