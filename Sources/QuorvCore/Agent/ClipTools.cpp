/*
 * Answers the tool calls about a single clip. Each call first goes through readClipContent, so a
 * problem with the clip is reported before one with a timestamp or a still. The record-returning
 * tools then choose their image, load it with readPreview and finish in detailedRecord, which
 * reads the clip again at the revision already seen. The timestamp tool skips that second read and
 * builds its small JSON object directly.
 */
#include "QuorvCore/Agent/ClipTools.h"

#include "QuorvCore/Agent/AgentAddresses.h"
#include "QuorvCore/Agent/ClipRecord.h"
#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Agent/PreviewFiles.h"
#include "QuorvCore/Agent/ToolArguments.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace quorv::QuorvMCP {

namespace {

constexpr const char* kTimestampRefused = "Choose a timestamp within the clip";

// The clip named by "clip_id" and its stills in ordinal order.
struct ClipContent {
    std::string clipID;
    Clip clip;
    std::vector<PreviewFrame> frames;
};

// The clip is requested without a revision, so whatever is current here fixes the revision that
// readPreview and ClipRecord are given later. The stills are fetched before the locals are moved
// into the result, because the lookup needs clip.id.
ClipContent readClipContent(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    std::optional<std::string> clipID = stringArgument(arguments, "clip_id");
    if (!clipID)
        throw MCPError(MCPError::Kind::invalidParams, "Supply clip_id");
    Clip clip = catalogue.requireClip(*clipID);
    std::vector<PreviewFrame> frames = catalogue.frames(clip.id);
    return {std::move(*clipID), std::move(clip), std::move(frames)};
}

// The end is exclusive: with a duration of 10, the times 0 and 9.99 pass, while 10, -1 and NaN do
// not. A clip of zero duration accepts no time at all, not even 0.
bool withinClip(double seconds, const Clip& clip)
{
    return std::isfinite(seconds) && seconds >= 0 && seconds < clip.duration;
}

// Wraps the clip in a hit without a score, so the record has no similarity. A still passed here
// becomes the record's bestMatch and sets the time of its open link; without one the link starts
// at 0.
ToolOutput detailedRecord(const Catalogue& catalogue, const Clip& clip, std::optional<PreviewFrame> still,
                          std::vector<std::string> images)
{
    const ClipRecord record(SearchHit{clip, std::move(still), std::nullopt}, catalogue, true);
    return {nlohmann::json(record), std::move(images)};
}

// The list must not be empty, since the search starts from front(). The strict comparison keeps
// the first of two equals: for stills at 2 and 6 and a target of 4, both are 2 away and the one at
// 2 stays. The result refers into the caller's vector and must not outlive it.
const PreviewFrame& nearestStill(const std::vector<PreviewFrame>& frames, double seconds)
{
    const PreviewFrame* best = &frames.front();
    for (const PreviewFrame& frame : frames)
        if (std::abs(frame.actual - seconds) < std::abs(best->actual - seconds))
            best = &frame;
    return *best;
}

} // namespace

ToolOutput clipMetadata(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    const ClipContent content = readClipContent(catalogue, arguments);
    return detailedRecord(catalogue, content.clip, std::nullopt, {});
}

ToolOutput contactSheet(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    const ClipContent content = readClipContent(catalogue, arguments);
    // The sheet's path is derived from the first still, so this check has to precede front().
    if (content.frames.empty())
        throw ContentAccessError(ContentAccessError::Code::previewNotReady);
    std::string sheet = readPreview(catalogue, contactSheetPath(content.frames.front()), content.clip.id,
                                    content.clip.revision);
    return detailedRecord(catalogue, content.clip, std::nullopt, {std::move(sheet)});
}

ToolOutput frame(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    const ClipContent content = readClipContent(catalogue, arguments);
    const PreviewFrame* still = nullptr;
    // A frame id takes precedence: "seconds" is then neither read nor range-checked. The id is
    // matched only against the stills loaded for this clip.
    if (const std::optional<std::string> frameID = stringArgument(arguments, "frame_id")) {
        for (const PreviewFrame& candidate : content.frames)
            if (candidate.id == *frameID) {
                still = &candidate;
                break;
            }
        if (!still)
            throw ContentAccessError(ContentAccessError::Code::previewNotReady);
    } else {
        // Without "seconds" the time is 0. The range is tested before the stills, so a bad time is
        // reported as such even when no still exists yet; the empty check in turn protects
        // nearestStill.
        const double seconds = numberArgument(arguments, "seconds").value_or(0);
        if (!withinClip(seconds, content.clip))
            throw MCPError(MCPError::Kind::invalidParams, kTimestampRefused);
        if (content.frames.empty())
            throw ContentAccessError(ContentAccessError::Code::previewNotReady);
        still = &nearestStill(content.frames, seconds);
    }
    std::string image = readPreview(catalogue, still->path, content.clip.id, content.clip.revision);
    return detailedRecord(catalogue, content.clip, *still, {std::move(image)});
}

ToolOutput videoAtTimestamp(const Catalogue& catalogue, const nlohmann::json& arguments)
{
    const ClipContent content = readClipContent(catalogue, arguments);
    const std::optional<double> seconds = numberArgument(arguments, "seconds");
    // Unlike in frame(), a missing time is refused here and does not default to 0.
    if (!seconds || !withinClip(*seconds, content.clip))
        throw MCPError(MCPError::Kind::invalidParams, kTimestampRefused);
    // A clip whose status is "missing" still gets its link; source_available tells the agent, as
    // the text "true" or "false" and not as a JSON boolean.
    nlohmann::json result = {
        {"clip_id", content.clipID},
        {"seconds", secondsText(*seconds)},
        {"open_url", clipOpenURL(content.clipID, *seconds)},
        {"source_available", content.clip.status == "missing" ? "false" : "true"},
    };
    return {std::move(result), {}};
}

} // namespace quorv::QuorvMCP
