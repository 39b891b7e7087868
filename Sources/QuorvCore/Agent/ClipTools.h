// The clip content tools: get_clip_metadata, get_contact_sheet, get_frame and
// get_video_at_timestamp. Each takes arguments already checked against its input schema,
// looks the clip up (unknown_clip, source_removed) and reads its stills before anything
// else, and throws MCPError invalidParams with the fixed detail texts for its own refusals.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json_fwd.hpp>

namespace quorv {

class Catalogue;

namespace QuorvMCP {

// The detailed record of the clip.
ToolOutput clipMetadata(const Catalogue& catalogue, const nlohmann::json& arguments);
// The detailed record with the contact sheet attached; preview_not_ready without stills.
ToolOutput contactSheet(const Catalogue& catalogue, const nlohmann::json& arguments);
// The still named by "frame_id", else the one nearest "seconds" (ties to the earlier),
// attached, with the detailed record built around it.
ToolOutput frame(const Catalogue& catalogue, const nlohmann::json& arguments);
// A link that opens the clip at "seconds", which must lie in [0, duration).
ToolOutput videoAtTimestamp(const Catalogue& catalogue, const nlohmann::json& arguments);

} // namespace QuorvMCP
} // namespace quorv
