// The bridge's parts run in this process where a limit must be shortened (the 60-second
// exchange limit) or met exactly without relaying tens of megabytes through a child.
#include "BridgeExpectations.h"
#include "RecordingServer.h"

#include "bridge/EndpointClient.h"
#include "bridge/LineReader.h"
#include "bridge/LineWriter.h"
#include "bridge/QuorvMCPBridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace quorv::test {
namespace {

TEST(BridgeEndpointClient, AnEndpointThatNeverAnswersCountsAsUnreachable)
{
    RecordingServer server([](const RecordedRequest&) {
        CannedReply silence;
        silence.neverAnswer = true;
        return silence;
    });
    EndpointClient client(server.endpoint(), std::chrono::milliseconds(200));

    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const std::string lines = R"({"id":"slow","method":"tools/call"})" "\n" R"({"method":"notifications/cancelled"})" "\n";
    ASSERT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(input[1]);

    const auto started = std::chrono::steady_clock::now();
    LineReader reader(input[0], QuorvMCPBridge::kMaxLineBytes);
    LineWriter writer(output[1]);
    QuorvMCPBridge(client, writer).run(reader);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ::close(input[0]);
    ::close(output[1]);

    std::string written(4096, '\0');
    const ssize_t count = ::read(output[0], written.data(), written.size());
    ::close(output[0]);
    written.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    EXPECT_EQ(written, errorLine(R"("slow")", -32000, kUnreachable));
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
}

TEST(BridgeEndpointClient, AcceptsRepliesUpToSixtyFourMebibytes)
{
    constexpr std::size_t kLimit = 64 * 1024 * 1024;
    RecordingServer server([](const RecordedRequest& request) {
        CannedReply reply;
        reply.body.assign(request.body == "over" ? kLimit + 1 : kLimit, 'z');
        return reply;
    });
    EndpointClient client(server.endpoint());
    const EndpointReply atLimit = client.post("at", "2025-11-25");
    EXPECT_EQ(atLimit.outcome, EndpointReply::Outcome::accepted);
    EXPECT_EQ(atLimit.body.size(), kLimit);
    EXPECT_EQ(client.post("over", "2025-11-25").outcome, EndpointReply::Outcome::rejected);
}

} // namespace
} // namespace quorv::test
