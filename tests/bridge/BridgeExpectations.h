// The bridge's exact output texts as an assistant sees them, written out by hand so the tests
// do not borrow them from the code under test.
#pragma once

#include <string>

namespace quorv::test {

inline const std::string kInvalidRequest = "Invalid MCP request.";
inline const std::string kUnreachable = "Keep Quorvane open with its MCP server enabled on this computer.";
inline const std::string kRejected = "The app's local MCP server rejected this request. Check its server status and URL.";
inline const std::string kInvalidResponse = "The app returned an invalid MCP response.";
inline const std::string kEndpointRequired = "Use the configuration copied from Quorvane. The local endpoint is required.\n";

// One error line with its line feed; `idText` is the id as JSON text ("7", "null", "\"a\"").
inline std::string errorLine(const std::string& idText, int code, const std::string& message)
{
    return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message + R"("},"id":)" + idText
        + R"(,"jsonrpc":"2.0"})" + "\n";
}

} // namespace quorv::test
