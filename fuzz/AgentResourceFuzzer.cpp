// The agent resource address parser and the reads it leads to, over a real catalogue: any
// text as the uri of resources/read. Refusals are MCP errors, an unknown job, or the file
// system's error for a still whose file is gone (the server answers those as internal errors).
#include "FuzzInput.h"
#include "FuzzLibrary.h"

#include "QuorvCore/Agent/AgentResources.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Support/LibraryWorkError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static quorv::fuzz::FuzzLibrary library;
    const nlohmann::json params = {{"uri", std::string(quorv::fuzz::text(data, size))}};
    try {
        quorv::QuorvMCP::readResource(params, library.catalogue(), library.services().retrieval.jobs(),
                                      library.modelFolder());
    } catch (const quorv::MCPError&) {
    } catch (const quorv::LibraryWorkError&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    return 0;
}
