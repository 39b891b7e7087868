/*
 * Builds the record of a clip that agents receive and writes it as JSON. The hit supplies the key
 * for the catalogue read, the matched still and the score, while the clip's own values come from
 * that read. The two addresses are derived last, from the clip's id and the still's time.
 * Serialising is a separate step, and that is where non-finite numbers are refused.
 */
#include "QuorvCore/Agent/ClipRecord.h"

#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Support/JsonFields.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

namespace quorv {

namespace {

// The double whose shortest text is the float's shortest text, so the JSON number reads
// as the float an agent would expect.
double shortestFloatValue(float value)
{
    // For 0.1f the text is "0.1", which parses to the double 0.1; plain widening would give
    // 0.10000000149011612. Infinity and NaN survive the trip through text, so finiteNumber still
    // gets to see them.
    return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

} // namespace

ClipRecord::ClipRecord(const SearchHit& hit, const Catalogue& catalogue, bool includeDetails)
{
    const Clip clip = catalogue.requireClip(hit.clip.id, hit.clip.revision);
    id = clip.id;
    name = clip.name();
    relativePath = clip.relativePath;
    rootID = clip.rootID;
    duration = clip.duration;
    width = clip.width;
    height = clip.height;
    codec = clip.codec;
    bytes = clip.size;
    captured = clip.captured;
    modified = clip.modified;
    status = clip.status;
    revision = clip.revision;
    // In the short form the vector stays empty, so the JSON still carries "frames" as an empty
    // array.
    if (includeDetails) {
        metadata = catalogue.metadata(clip);
        for (const PreviewFrame& frame : catalogue.frames(clip.id))
            frames.emplace_back(frame);
    }
    if (hit.frame)
        bestMatch = FrameRecord(*hit.frame);
    similarity = hit.score;
    contactSheetURI = QuorvMCP::contactSheetURI(clip.id);
    // The link opens at the decoded picture's time, not the requested one, and at 0 when the hit
    // has no still.
    openURL = QuorvMCP::clipOpenURL(clip.id, hit.frame ? hit.frame->actual : 0.0);
}

void to_json(nlohmann::json& json, const ClipRecord& record)
{
    nlohmann::json object;
    object["id"] = record.id;
    object["name"] = record.name;
    object["relativePath"] = record.relativePath;
    object["rootID"] = record.rootID;
    object["duration"] = finiteNumber("duration", record.duration);
    object["width"] = record.width;
    object["height"] = record.height;
    object["codec"] = record.codec;
    object["bytes"] = record.bytes;
    putOptional(object, "captured", record.captured);
    object["modified"] = finiteNumber("modified", record.modified);
    object["status"] = record.status;
    object["revision"] = record.revision;
    putOptional(object, "metadata", record.metadata);
    object["frames"] = record.frames;
    putOptional(object, "bestMatch", record.bestMatch);
    if (record.similarity)
        object["similarity"] = finiteNumber("similarity", shortestFloatValue(*record.similarity));
    object["contactSheetURI"] = record.contactSheetURI;
    object["openURL"] = record.openURL;
    // Assigned only once complete: if finiteNumber throws above, the caller's json is left as it
    // was.
    json = std::move(object);
}

} // namespace quorv
