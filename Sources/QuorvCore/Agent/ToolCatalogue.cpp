/*
 * Builds the tool descriptions as nlohmann::json values. tools() makes one tool() call per entry,
 * gives it an input schema made by schema(), and tool() adds the output schema that outputSchema()
 * picks by name. The clip, filter and shot fragments are function-local statics: they are made at
 * first use, which the language keeps to one thread, and are copied into each list that is built.
 * Input schemas are closed to unlisted members, while output schemas stay open.
 */
#include "QuorvCore/Agent/ToolCatalogue.h"

#include <string>
#include <vector>

namespace quorv::QuorvMCP {

namespace {

using Json = nlohmann::json;

// The input-schema envelope: unlisted members are refused and "required" is always present.
Json schema(Json properties, const std::vector<std::string>& required)
{
    // A tool without arguments passes {}, which becomes a null Json; it is turned into an empty
    // object here because JSON Schema wants an object under "properties". An empty `required`
    // needs no such care, since an empty vector converts to [].
    return {
        {"type", "object"},
        {"properties", properties.is_null() ? Json::object() : std::move(properties)},
        {"required", Json(required)},
        {"additionalProperties", false},
    };
}

// The clip_id property, already wrapped as a "properties" object. It can thus go straight into
// schema() for tools that take nothing else, or be extended by withClipArgument() for those that
// take more.
const Json& clipArgument()
{
    static const Json fragment = {
        {"clip_id", {{"type", "string"}, {"description", "Catalogue clip ID returned by search_library"}}},
    };
    return fragment;
}

// The nested filter object of search_library. It uses the same closed envelope as the top level,
// so a misspelt filter name is refused and not silently ignored. Nothing is required, so an empty
// filter object is valid.
const Json& filters()
{
    static const Json fragment = [] {
        // One text for both ends of the date range, so that the two descriptions cannot drift
        // apart.
        const Json dateDescription = "Inclusive ISO 8601 capture timestamp; modified date is the fallback";
        // nlohmann::json reads a braced list as an object only when each item is itself a pair
        // that starts with a string. The outer braces therefore become an object, while {"mov",
        // "mp4", "m4v"} stays a list, as "enum" needs.
        return schema(
            {
                {"collection_id", {{"type", "string"}}},
                {"favorites_only", {{"type", "boolean"}}},
                {"root_id", {{"type", "string"}}},
                {"directory", {{"type", "string"}}},
                {"codec", {{"type", "string"}, {"enum", {"H.264", "HEVC", "ProRes"}}}},
                {"file_type", {{"type", "string"}, {"enum", {"mov", "mp4", "m4v"}}}},
                {"orientation", {{"type", "string"}, {"enum", {"portrait", "landscape", "square"}}}},
                {"status", {{"type", "string"}, {"enum", {"ready", "pending", "running", "failed", "missing"}}}},
                {"min_duration", {{"type", "number"}, {"minimum", 0}}},
                {"max_duration", {{"type", "number"}, {"minimum", 0}}},
                {"min_long_edge", {{"type", "integer"}, {"minimum", 1}}},
                {"date_from", {{"type", "string"}, {"description", dateDescription}}},
                {"date_to", {{"type", "string"}, {"description", dateDescription}}},
            },
            {});
    }();
    return fragment;
}

// One entry of the "shots" list of create_shotlist. A start of 0 is allowed because "minimum" is
// inclusive, but a duration of 0 is refused by "exclusiveMinimum"; 0.5 passes. Only the notes may
// be left out.
const Json& shotSchema()
{
    static const Json fragment = schema(
        {
            {"clip_id", {{"type", "string"}}},
            {"revision", {{"type", "integer"}, {"minimum", 1}}},
            {"start", {{"type", "number"}, {"minimum", 0}}},
            {"duration", {{"type", "number"}, {"exclusiveMinimum", 0}}},
            {"notes", {{"type", "string"}, {"maxLength", 20000}}},
        },
        {"clip_id", "revision", "start", "duration"});
    return fragment;
}

// Adds further properties to the shared clip property. The fragment is copied first because
// update() changes its target, and the static must stay the same for later calls. On an equal key
// the value from `more` would win.
Json withClipArgument(const Json& more)
{
    Json properties = clipArgument();
    properties.update(more);
    return properties;
}

// Picks the output schema for a tool name. get_clip_metadata, get_contact_sheet and get_frame have
// no branch of their own and share the last return, with id, revision and frames. A new tool whose
// result has another shape needs a branch before it, or it is published with that clip form and
// clients that validate structured content reject its results.
Json outputSchema(const std::string& toolName)
{
    const auto typed = [](const char* type) { return Json{{"type", type}}; };
    // Unlike schema(), this envelope sets no "additionalProperties", so a result may hold more
    // than is listed. The library statistics rely on this: they also write members such as "ready"
    // and "failures", which the schema below does not name.
    const auto object = [](Json properties, const std::vector<std::string>& required) {
        return Json{{"type", "object"}, {"properties", std::move(properties)}, {"required", Json(required)}};
    };
    if (toolName == "search_library")
        return object({{"mode", typed("string")},
                       {"query", typed("string")},
                       {"generation", typed("integer")},
                       {"total", typed("integer")},
                       {"results", {{"type", "array"}, {"items", typed("object")}}}},
                      {"mode", "query", "generation", "total", "results"});
    if (toolName == "library_stats")
        return object({{"roots", typed("array")}, {"clips", typed("integer")}, {"inventory", typed("integer")},
                       {"generation", typed("integer")}},
                      {"roots", "clips", "inventory", "generation"});
    if (toolName == "list_collections" || toolName == "list_shotlists")
        return object({{"items", typed("array")}}, {"items"});
    if (toolName == "get_shotlist")
        return object({{"shotlist", typed("object")}, {"shots", typed("array")}}, {"shotlist", "shots"});
    if (toolName == "create_shotlist")
        return object({{"shotlist_id", typed("string")}, {"open_url", typed("string")}}, {"shotlist_id", "open_url"});
    // Starting a job and polling one share a schema, so a client can read both replies alike.
    // "frames" is required in each of them, so a job without images still has to send a list.
    if (toolName == "inspect_clip_range" || toolName == "refresh_library" || toolName == "get_library_job")
        return object({{"id", typed("string")}, {"kind", typed("string")}, {"state", typed("string")},
                       {"frames", typed("array")}},
                      {"id", "kind", "state", "frames"});
    if (toolName == "get_video_at_timestamp")
        return object({{"clip_id", typed("string")}, {"seconds", typed("string")}, {"open_url", typed("string")},
                       {"source_available", typed("string")}},
                      {"clip_id", "seconds", "open_url", "source_available"});
    return object({{"id", typed("string")}, {"revision", typed("integer")}, {"frames", typed("array")}},
                  {"id", "revision", "frames"});
}

// Assembles one MCP tool object. The name is both published and used to choose the output schema,
// so a rename must be made in outputSchema() too. Only readOnlyHint differs between tools; the
// other hints are fixed, so a tool that destroys data, or whose repeated call has a further
// effect, cannot be described with this helper as it stands.
Json tool(const std::string& name, bool readOnly, const char* description, Json inputSchema)
{
    return {
        {"name", name},
        {"description", description},
        {"inputSchema", std::move(inputSchema)},
        {"outputSchema", outputSchema(name)},
        {"annotations",
         {{"readOnlyHint", readOnly}, {"destructiveHint", false}, {"idempotentHint", true}, {"openWorldHint", false}}},
    };
}

} // namespace

Json tools()
{
    // Held as a "properties" object with one member, so that get_video_at_timestamp can merge it
    // whole, while get_frame takes out the inner schema to list it beside frame_id. Indexing a
    // const Json requires the key to exist, so the name must match in both places.
    const Json secondsProperty = {{"seconds", {{"type", "number"}, {"minimum", 0}}}};
    // The flag after each name is readOnlyHint; it is false for inspect_clip_range,
    // create_shotlist and refresh_library, which write previews, save a list or start a refresh.
    // The last argument of schema() names the required members: search_library has none, so a call
    // with {} passes, and get_frame asks only for clip_id, leaving both seconds and frame_id
    // optional. Bounds are inclusive, so a search limit of 100 passes and 101 does not.
    return Json::array({
        tool("library_stats", true,
             "Connected roots, clip counts and visual-search preparation coverage. No source files are changed.",
             schema({}, {})),
        tool("search_library", true,
             "Search filenames, paths and embedded metadata (metadata mode), or describe a scene (visual mode). "
             "Visual results rank each clip's best sampled frame and include its timestamp. Scores are cosine "
             "similarities, not probabilities. Twelve overview samples may miss brief moments. Filters work in both "
             "modes.",
             schema(
                 {
                     {"query", {{"type", "string"}, {"maxLength", 2000}}},
                     {"mode", {{"type", "string"}, {"enum", {"metadata", "visual"}}}},
                     {"filters", filters()},
                     {"limit", {{"type", "integer"}, {"minimum", 1}, {"maximum", 100}}},
                     {"offset", {{"type", "integer"}, {"minimum", 0}}},
                     {"newest_first", {{"type", "boolean"}}},
                     {"generation",
                      {{"type", "integer"},
                       {"minimum", 0},
                       {"description", "Return the first page's generation on subsequent pages. A changed catalogue "
                                       "returns catalogue_changed."}}},
                 },
                 {})),
        tool("get_clip_metadata", true,
             "All available file, video, audio-track and embedded metadata, plus overview-frame timestamps.",
             schema(clipArgument(), {"clip_id"})),
        tool("get_contact_sheet", true,
             "Return a clip's overview JPEG plus its frame timestamps. Rows run left to right with four columns.",
             schema(clipArgument(), {"clip_id"})),
        tool("get_frame", true,
             "Return the closest cached overview frame to the requested seconds, or a specific frame ID. Includes "
             "actual timestamp; does not claim exact coverage between samples.",
             schema(withClipArgument({{"seconds", secondsProperty["seconds"]}, {"frame_id", {{"type", "string"}}}}),
                    {"clip_id"})),
        tool("get_video_at_timestamp", true,
             "Return a clickable Quorvane link to a clip at a valid timestamp. Opening the link seeks the native app. "
             "It does not edit or export footage.",
             schema(withClipArgument(secondsProperty), {"clip_id", "seconds"})),
        tool("inspect_clip_range", false,
             "Prepare a denser contact sheet for a bounded clip range. Returns a job ID; poll get_library_job for "
             "images and actual timestamps. Writes only local preview caches.",
             schema({{"clip_id", {{"type", "string"}}},
                     {"start", {{"type", "number"}, {"minimum", 0}}},
                     {"end", {{"type", "number"}, {"minimum", 0}}}},
                    {"clip_id", "start", "end"})),
        tool("list_collections", true,
             "Existing collections with accessible clip counts. Use returned IDs with search_library collection_id; "
             "favorites_only is also supported.",
             schema({}, {})),
        tool("list_shotlists", true, "List native shotlists. get_shotlist returns their ordered entries.",
             schema({}, {})),
        tool("get_shotlist", true,
             "Read a native shotlist. Removed or changed footage returns placeholders without usable images.",
             schema({{"shotlist_id", {{"type", "string"}}}}, {"shotlist_id"})),
        tool("create_shotlist", false,
             "Save an ordered sequence into the native app, atomically. Supply current clip IDs/revisions, valid "
             "ranges and a unique idempotency_key. Retrying the identical proposal with the same key returns the "
             "existing list. Source footage is unchanged.",
             schema({{"title", {{"type", "string"}, {"maxLength", 200}}},
                     {"shots", {{"type", "array"}, {"items", shotSchema()}, {"minItems", 1}, {"maxItems", 100}}},
                     {"idempotency_key", {{"type", "string"}, {"maxLength", 200}}}},
                    {"title", "shots", "idempotency_key"})),
        tool("refresh_library", false,
             "Refresh already connected sources and reconcile changed/removed files. Returns a job ID; repeated "
             "requests during an active refresh return that job. Cannot connect arbitrary filesystem paths.",
             schema({}, {})),
        tool("get_library_job", true,
             "Poll a refresh or range job. Completed range jobs include a JPEG contact sheet, actual timestamps and "
             "frame resources. Access and source revision are checked again on every read.",
             schema({{"job_id", {{"type", "string"}}}}, {"job_id"})),
    });
}

} // namespace quorv::QuorvMCP
