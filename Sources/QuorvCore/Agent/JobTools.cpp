/*
 * Starts library jobs and reports on them, giving each answer as a JobResult in JSON. Only the
 * polling call can attach an image.
 */
#include "QuorvCore/Agent/JobTools.h"

#include "QuorvCore/Agent/JobResult.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/PreviewFiles.h"
#include "QuorvCore/Agent/ToolArguments.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/OrganizationError.h"
#include "QuorvCore/Indexing/LibraryJobs.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace quorv::QuorvMCP {

ToolOutput refreshLibrary(LibraryJobs& jobs)
{
    return {nlohmann::json(JobResult(jobs.refresh())), {}};
}

ToolOutput inspectClipRange(const Catalogue& catalogue, LibraryJobs& jobs, const nlohmann::json& arguments)
{
    const std::optional<std::string> clipID = stringArgument(arguments, "clip_id");
    const std::optional<double> start = numberArgument(arguments, "start");
    const std::optional<double> end = numberArgument(arguments, "end");
    // Written as a negated "less than" so that NaN is refused along with equal or reversed bounds.
    if (!clipID || !start || !end || !(*start < *end))
        throw MCPError(MCPError::Kind::invalidParams, "Choose a valid start/end range");
    const Clip clip = catalogue.requireClip(*clipID);
    // Needs the clip's duration, so it follows the lookup. With a duration of 10, an end of 10 is
    // allowed and 10.5 is not.
    if (*end > clip.duration)
        throw OrganizationError(OrganizationError::Code::invalidRange);
    return {nlohmann::json(JobResult(jobs.inspect(clip, {*start, *end}))), {}};
}

ToolOutput libraryJob(const Catalogue& catalogue, const LibraryJobs& jobs, const nlohmann::json& arguments)
{
    const LibraryJob job = jobs.get(stringArgument(arguments, "job_id").value_or(""));
    std::vector<std::string> images;
    // The frames test protects front(), and the optional tests protect the dereferences. The sheet
    // is read at the revision stored in the job, not at one looked up now.
    if (job.state == "completed" && !job.frames.empty() && job.clipID && job.revision)
        images.push_back(readPreview(catalogue, contactSheetPath(job.frames.front()), *job.clipID, *job.revision));
    return {nlohmann::json(JobResult(job)), std::move(images)};
}

} // namespace quorv::QuorvMCP
