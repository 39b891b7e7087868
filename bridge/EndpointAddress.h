// The check of the agent endpoint handed to the bridge in QUORVANE_MCP_URL. Only the exact
// form "http://127.0.0.1:<port>/mcp" with a port from 1024 to 65535 written in plain decimal
// is accepted: the text is compared as written, never normalised, so "HTTP://", "127.1",
// "/a/../mcp" or ":08090" are refused.
#pragma once

#include <string_view>

namespace quorv {

inline constexpr const char* kEndpointVariable = "QUORVANE_MCP_URL";
inline constexpr const char* kEndpointRequiredMessage =
    "Use the configuration copied from Quorvane. The local endpoint is required.";

// True when the text names the local agent endpoint in its accepted form.
bool isAcceptedEndpoint(std::string_view text);

} // namespace quorv
