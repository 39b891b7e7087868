// What the agent server runs on behalf of the library: one handler per tool, the handlers
// of the further MCP methods (resources and prompts), and the hook that stops the agent
// jobs. The server owns a copy for its lifetime and calls the handlers from its worker
// threads, several at once, so they must be safe to call concurrently.
#pragma once

#include "QuorvCore/Agent/MCPServer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

// The outcome of one tool: the result value and the JPEG files (raw bytes) to attach.
struct ToolOutput {
    nlohmann::json value;
    std::vector<std::string> jpegImages;
};

// Runs one tool with arguments already checked against its input schema (an object). Long
// work watches the token and throws Cancelled; every other exception becomes the call's
// error result.
using ToolHandler = std::function<ToolOutput(const nlohmann::json& arguments, std::stop_token)>;

struct MCPHandlers {
    std::map<std::string, ToolHandler> tools;                  // by tool name
    std::map<std::string, MCPServer::MethodHandler> methods;   // resources/list, resources/read, prompts/…
    std::function<void()> stopJobs;                            // cancels every agent job; may be empty
};

} // namespace quorv
