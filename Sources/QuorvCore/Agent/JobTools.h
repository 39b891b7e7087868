// The agent job tools: refresh_library and inspect_clip_range start work in the job
// registry and return at once; get_library_job polls a job and, once a range job completed,
// attaches the contact sheet of its stills.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json_fwd.hpp>

namespace quorv {

class Catalogue;
class LibraryJobs;

namespace QuorvMCP {

// The live refresh job, or a new one.
ToolOutput refreshLibrary(LibraryJobs& jobs);
// A range job for "clip_id" from "start" to "end" (end at most the clip's duration).
ToolOutput inspectClipRange(const Catalogue& catalogue, LibraryJobs& jobs, const nlohmann::json& arguments);
// The job named by "job_id"; a read error of its contact sheet fails the call.
ToolOutput libraryJob(const Catalogue& catalogue, const LibraryJobs& jobs, const nlohmann::json& arguments);

} // namespace QuorvMCP
} // namespace quorv
