/*
 * Sends requests to an MCP server object and takes the replies apart for the tests. callTool goes
 * through rpcResponse, and outcome turns the result into a short text, using toolError when it is
 * an error. finishedJob repeats a call supplied by the test and relies on outcome to stop at an
 * error. Nothing is kept between requests, since each one configures a new server.
 */
#include "LibraryCalls.h"

#include "QuorvCore/Agent/MCPServer.h"
#include "QuorvCore/Agent/QuorvMCP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorv::test {

nlohmann::json rpcResponse(const MCPHandlers& handlers, const std::string& method, const nlohmann::json& params)
{
    MCPServer server;
    QuorvMCP::configure(server, handlers);
    return server.respond({{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}, {});
}

nlohmann::json callTool(const MCPHandlers& handlers, const std::string& name, const nlohmann::json& arguments)
{
    const nlohmann::json response = rpcResponse(handlers, "tools/call", {{"name", name}, {"arguments", arguments}});
    EXPECT_FALSE(response.contains("error")) << response.dump();
    return response.value("result", nlohmann::json::object());
}

nlohmann::json toolError(const nlohmann::json& result)
{
    EXPECT_EQ(result.value("isError", false), true) << result.dump();
    // A failed expectation does not end the function, so this return keeps the parse below away
    // from a result without error text.
    if (!result.value("isError", false))
        return nlohmann::json::object();
    return nlohmann::json::parse(result["content"][0]["text"].get<std::string>());
}

std::string outcome(const nlohmann::json& result)
{
    if (!result.value("isError", false))
        return "ok";
    const nlohmann::json error = toolError(result);
    return error["code"].get<std::string>() + ": " + error["message"].get<std::string>();
}

nlohmann::json finishedJob(const ToolCall& call, const std::string& jobID)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (true) {
        const nlohmann::json result = call("get_library_job", {{"job_id", jobID}});
        // After the deadline the last result is returned as it is, still "running", so callers
        // must check the state themselves.
        if (outcome(result) != "ok" || result["structuredContent"]["state"] != "running"
            || std::chrono::steady_clock::now() > giveUp)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string base64Decoded(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string::npos)
            throw std::runtime_error("not base64");
        // Each character adds six bits. For "TW", 19 and 22 give 1238 with 12 bits held; shifting
        // right by 4 leaves 77, the byte 'M', and 4 bits wait for the next character. Older bits
        // stay in the buffer until shifted out, hence the mask.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return bytes;
}

} // namespace quorv::test
