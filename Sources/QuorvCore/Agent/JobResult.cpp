/*
 * Copies a library job into the form agents see and writes that as JSON. The copy is a snapshot,
 * so later progress needs a new JobResult. Stills are converted one by one in the job's order.
 */
#include "QuorvCore/Agent/JobResult.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

JobResult::JobResult(const LibraryJob& job)
    : id(job.id)
    , kind(job.kind)
    , state(job.state)
    , message(job.message)
    , progress(job.progress)
    , total(job.total)
    , warnings(job.warnings)
    , added(job.added)
    , removed(job.removed)
    , changed(job.changed)
    , renamed(job.renamed)
    , start(job.start)
    , end(job.end)
{
    // Passing job.id is what selects the job address; without it FrameRecord would build the
    // clip's address.
    for (const PreviewFrame& frame : job.frames)
        frames.emplace_back(frame, job.id);
}

void to_json(nlohmann::json& json, const JobResult& result)
{
    nlohmann::json object;
    object["id"] = result.id;
    object["kind"] = result.kind;
    object["state"] = result.state;
    putOptional(object, "message", result.message);
    object["progress"] = result.progress;
    object["total"] = result.total;
    object["warnings"] = result.warnings;
    object["added"] = result.added;
    object["removed"] = result.removed;
    object["changed"] = result.changed;
    object["renamed"] = result.renamed;
    putOptional(object, "start", result.start);
    putOptional(object, "end", result.end);
    object["frames"] = result.frames;
    // A throw while the object is being filled leaves the caller's json unchanged.
    json = std::move(object);
}

} // namespace quorv
