/*
 * Converts job records to JSON and back, one key per field, with the stills as a nested array of
 * objects. Both directions go through shared field helpers that name the key they work on, so an
 * error can point to the field. The two conversion functions must use the same keys, because a
 * required key missing on one side makes reading fail.
 */
#include "QuorvCore/Indexing/LibraryJob.h"

#include "QuorvCore/Support/JsonFields.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace quorv {

namespace {

nlohmann::json frameJSON(const PreviewFrame& frame)
{
    nlohmann::json object;
    object["id"] = frame.id;
    object["assetID"] = frame.assetID;
    object["ordinal"] = frame.ordinal;
    // JSON has no notation for NaN or infinity, so both times are checked here, before they enter
    // the object.
    object["requested"] = finiteNumber("requested", frame.requested);
    object["actual"] = finiteNumber("actual", frame.actual);
    object["path"] = frame.path;
    return object;
}

// Each key is required, so one incomplete still makes the whole job unreadable.
PreviewFrame frameFromJSON(const nlohmann::json& object)
{
    PreviewFrame frame;
    frame.id = requiredField<std::string>(object, "id");
    frame.assetID = requiredField<std::string>(object, "assetID");
    frame.ordinal = requiredField<std::int64_t>(object, "ordinal");
    frame.requested = requiredField<double>(object, "requested");
    frame.actual = requiredField<double>(object, "actual");
    frame.path = requiredField<std::string>(object, "path");
    return frame;
}

} // namespace

void to_json(nlohmann::json& json, const LibraryJob& job)
{
    // Built in a local object and moved out at the end, so an exception from a field leaves the
    // caller's value as it was.
    nlohmann::json object;
    object["id"] = job.id;
    object["kind"] = job.kind;
    object["state"] = job.state;
    putOptional(object, "message", job.message);
    putOptional(object, "clipID", job.clipID);
    putOptional(object, "revision", job.revision);
    putOptional(object, "start", job.start);
    putOptional(object, "end", job.end);
    // Starts as an explicit array because a default JSON value is null. A job without stills is
    // therefore written as [], which passes the array check on reading.
    nlohmann::json frames = nlohmann::json::array();
    for (const PreviewFrame& frame : job.frames)
        frames.push_back(frameJSON(frame));
    object["frames"] = std::move(frames);
    object["progress"] = job.progress;
    object["total"] = job.total;
    object["warnings"] = job.warnings;
    object["added"] = job.added;
    object["removed"] = job.removed;
    object["changed"] = job.changed;
    object["renamed"] = job.renamed;
    json = std::move(object);
}

void from_json(const nlohmann::json& json, LibraryJob& job)
{
    // Fields are assigned straight into the caller's job, so after an exception it may be partly
    // filled and should be discarded. Kind and state are accepted as any string, without a check
    // against the known values.
    job.id = requiredField<std::string>(json, "id");
    job.kind = requiredField<std::string>(json, "kind");
    job.state = requiredField<std::string>(json, "state");
    job.message = optionalField<std::string>(json, "message");
    job.clipID = optionalField<std::string>(json, "clipID");
    job.revision = optionalField<std::int64_t>(json, "revision");
    job.start = optionalField<double>(json, "start");
    job.end = optionalField<double>(json, "end");
    // Fetched as raw JSON and checked by hand, because iterating does not fail on other types: an
    // object would yield its values and null would yield nothing.
    const auto frames = requiredField<nlohmann::json>(json, "frames");
    if (!frames.is_array())
        throw CodingError(CodingError::Code::wrongType, "frames");
    // The caller's job may already hold stills, and the loop below only appends.
    job.frames.clear();
    for (const nlohmann::json& frame : frames)
        job.frames.push_back(frameFromJSON(frame));
    job.progress = requiredField<std::int64_t>(json, "progress");
    job.total = requiredField<std::int64_t>(json, "total");
    job.warnings = requiredField<std::vector<std::string>>(json, "warnings");
    job.added = requiredField<std::int64_t>(json, "added");
    job.removed = requiredField<std::int64_t>(json, "removed");
    job.changed = requiredField<std::int64_t>(json, "changed");
    job.renamed = requiredField<std::int64_t>(json, "renamed");
}

} // namespace quorv
