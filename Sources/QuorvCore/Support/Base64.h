// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks), the form MCP image
// blocks and resource blobs carry.
#pragma once

#include <string>
#include <string_view>

namespace quorv {

std::string base64Encode(std::string_view bytes);

} // namespace quorv
