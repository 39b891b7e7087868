/*
 * Builds the table that maps tool and method names to closures over the library's services. A call
 * arrives with JSON arguments and a stop token; its closure adds the catalogue, job registry or
 * retrieval service it needs and forwards to a free function that does the work. Catalogue and
 * jobs are both taken from the retrieval service, so the closures share one set of state and may
 * run at once on different worker threads.
 */
#include "QuorvCore/Agent/LibraryHandlers.h"

#include "QuorvCore/Agent/AgentResources.h"
#include "QuorvCore/Agent/ClipTools.h"
#include "QuorvCore/Agent/FindFootagePrompt.h"
#include "QuorvCore/Agent/JobTools.h"
#include "QuorvCore/Agent/LibraryStatistics.h"
#include "QuorvCore/Agent/OrganisationTools.h"
#include "QuorvCore/Agent/SearchTool.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/LibraryJobs.h"
#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Search/RetrievalService.h"

#include <utility>

namespace quorv::QuorvMCP {

namespace {

using Json = nlohmann::json;

// A tool that reads only its arguments and the catalogue.
template <class Tool>
ToolHandler catalogueTool(Catalogue& catalogue, Tool tool)
{
    // `tool` is captured by value because the parameter is gone once this returns, while the
    // catalogue stays a reference. The stop token is dropped, so a cancelled call still runs to
    // its end and holds its worker until then.
    return [&catalogue, tool](const Json& arguments, std::stop_token) { return tool(catalogue, arguments); };
}

} // namespace

MCPHandlers libraryHandlers(RetrievalService& retrieval, std::filesystem::path modelFolder)
{
    Catalogue& catalogue = retrieval.catalogue();
    LibraryJobs& jobs = retrieval.jobs();
    MCPHandlers handlers;
    // Model availability is asked at each call, not once when the table is built. The closure owns
    // its copy of the folder path.
    handlers.tools["library_stats"] = [&catalogue, modelFolder](const Json&, std::stop_token) {
        return ToolOutput{stats(catalogue, CLIPEncoder::available(modelFolder)), {}};
    };
    // The one handler that passes the stop token on, so a search can be told when its request is
    // cancelled or times out.
    handlers.tools["search_library"] = [&retrieval](const Json& arguments, std::stop_token stop) {
        return searchLibrary(retrieval, arguments, stop);
    };
    handlers.tools["get_clip_metadata"] = catalogueTool(catalogue, clipMetadata);
    handlers.tools["get_contact_sheet"] = catalogueTool(catalogue, contactSheet);
    handlers.tools["get_frame"] = catalogueTool(catalogue, frame);
    handlers.tools["get_video_at_timestamp"] = catalogueTool(catalogue, videoAtTimestamp);
    handlers.tools["list_collections"] = catalogueTool(catalogue, [](Catalogue& c, const Json&) { return listCollections(c); });
    handlers.tools["list_shotlists"] = catalogueTool(catalogue, [](Catalogue& c, const Json&) { return listShotlists(c); });
    handlers.tools["get_shotlist"] = catalogueTool(catalogue, shotlist);
    handlers.tools["create_shotlist"] = catalogueTool(catalogue, createShotlist);
    handlers.tools["refresh_library"] = [&jobs](const Json&, std::stop_token) { return refreshLibrary(jobs); };
    handlers.tools["inspect_clip_range"] = [&catalogue, &jobs](const Json& arguments, std::stop_token) {
        return inspectClipRange(catalogue, jobs, arguments);
    };
    handlers.tools["get_library_job"] = [&catalogue, &jobs](const Json& arguments, std::stop_token) {
        return libraryJob(catalogue, jobs, arguments);
    };
    // The server calls this from stop(), after closing connections and before closing the
    // listener.
    handlers.stopJobs = [&jobs] { jobs.stop(); };

    handlers.methods["resources/list"] = [](const Json&, std::stop_token) { return listResources(); };
    handlers.methods["resources/read"] = [&catalogue, &jobs, modelFolder](const Json& params, std::stop_token) {
        return readResource(params, catalogue, jobs, modelFolder);
    };
    handlers.methods["prompts/list"] = [](const Json&, std::stop_token) { return listPrompts(); };
    handlers.methods["prompts/get"] = [](const Json& params, std::stop_token) { return getPrompt(params); };
    return handlers;
}

} // namespace quorv::QuorvMCP
