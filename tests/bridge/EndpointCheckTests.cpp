// The endpoint variable is checked before any input is read: the bridge is started with its
// standard input an open pipe that is never written, so a bridge that read it would hang.
#include "BridgeExpectations.h"
#include "BridgeProcess.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorv::test {
namespace {

TEST(BridgeEndpointCheck, RefusesEverythingButTheLocalEndpointBeforeReadingInput)
{
    const std::optional<std::string> refused[] = {
        std::nullopt,
        "",
        "not a url",
        "http://localhost:8090/mcp",
        "https://127.0.0.1:8090/mcp",
        "HTTP://127.0.0.1:8090/mcp",
        "http:127.0.0.1:8090/mcp",
        "http://127.0.0.1/mcp",
        "http://127.0.0.1:/mcp",
        "http://127.0.0.1:80/mcp",
        "http://127.0.0.1:1023/mcp",
        "http://127.0.0.1:65536/mcp",
        "http://127.0.0.1:08090/mcp",
        "http://127.0.0.1:99999999999999999999/mcp",
        "http://127.0.0.1:8090",
        "http://127.0.0.1:8090/",
        "http://127.0.0.1:8090/mcp/",
        "http://127.0.0.1:8090/MCP",
        "http://127.0.0.1:8090/a/../mcp",
        "http://127.0.0.1:8090/mcp?session=1",
        "http://127.0.0.1:8090/mcp?",
        "http://127.0.0.1:8090/mcp#x",
        "http://user@127.0.0.1:8090/mcp",
        "http://user:secret@127.0.0.1:8090/mcp",
        "http://@127.0.0.1:8090/mcp",
        "http://[::1]:8090/mcp",
        "http://127.1:8090/mcp",
        "http://127.0.0.2:8090/mcp",
        " http://127.0.0.1:8090/mcp",
        "http://127.0.0.1:8090/mcp\n",
    };
    for (const auto& endpoint : refused) {
        SCOPED_TRACE(endpoint.value_or("(unset)"));
        BridgeProcess bridge({.endpoint = endpoint});
        const BridgeResult result = bridge.finish(std::chrono::seconds(20));
        EXPECT_EQ(result.exitStatus, 64);
        EXPECT_EQ(result.errors, kEndpointRequired);
        EXPECT_EQ(result.output, "");
    }
}

TEST(BridgeEndpointCheck, AcceptsTheLocalEndpointOnEveryUnprivilegedPort)
{
    for (const char* endpoint : {"http://127.0.0.1:1024/mcp", "http://127.0.0.1:8090/mcp", "http://127.0.0.1:65535/mcp"}) {
        SCOPED_TRACE(endpoint);
        const BridgeResult result = runBridge(endpoint, "");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output, "");
    }
}

} // namespace
} // namespace quorv::test
