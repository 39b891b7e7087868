// The endpoint over a real catalogue against clients that mean harm or misbehave: bodies
// nested far deeper than anything is written back, clients that half-close, a process out
// of file descriptors, and kills in the middle of a burst of shotlist proposals.
#include "AgentLibraryFixture.h"
#include "AgentTestSupport.h"
#include "EndpointProcess.h"

#include "QuorvCore/Catalogue/Database/Connection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace quorv {
namespace {

using namespace std::chrono_literals;

// `levels` arrays, one inside the other.
std::string nestedArrays(std::size_t levels)
{
    // The innermost pair is an empty array, so nestedArrays(3) gives "[[[]]]": the depth equals
    // `levels` and the length is twice that.
    return std::string(levels, '[') + std::string(levels, ']');
}

// Spells the request out as bytes, for tests that work on the socket itself. Content-Length tells
// the server where the body ends, so it can answer while the client keeps the connection open.
std::string rawPost(const std::string& body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAccept: application/json\r\n"
           "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Runs the server inside the test process, one per test, so a crash in its parser would take the
// whole test run down rather than show as a failed request.
class HostileClients : public test::AgentLibraryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the server is built from handlers_, which belongs to
        // the base fixture.
        AgentLibraryTest::SetUp();
        server_ = std::make_unique<LocalMCPServer>(handlers_);
        port_ = test::startOnFreePort(*server_);
    }

    // The server goes while the rest of the fixture still exists, so no request can be running
    // against handlers or a catalogue that are already destroyed.
    void TearDown() override { server_.reset(); }

    std::unique_ptr<LocalMCPServer> server_;
    int port_ = 0;
};

TEST_F(HostileClients, DeepNestingIsRefusedAsUnreadableAndTheServerGoesOn)
{
    constexpr std::size_t kDeep = 200'000; // 400 KB of brackets
    const std::string deep = nestedArrays(kDeep);
    // Each case puts the nested value in a different place of an otherwise well-formed message, so
    // depth is the one reason left to refuse it.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"params", R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + deep + "}"},
        {"id", R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"ping"})"},
        {"tool argument",
         R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_collections","arguments":{"x":)"
             + deep + "}}}"},
        {"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized","params":)" + deep + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::HTTPResult refused = test::postMCP(port_, c.body);
        // The notification gets the same 400 as the others, although an accepted notification is
        // answered without a body: the refusal comes before the kind of message matters.
        EXPECT_EQ(refused.status, 400);
        const nlohmann::json error = nlohmann::json::parse(refused.body)["error"];
        // JSON-RPC reserves -32700 for text that could not be parsed.
        EXPECT_EQ(error["code"], -32700);
        EXPECT_EQ(error["message"], "Parse error: Invalid JSON: Invalid JSON-RPC message");
        // A fresh ping after each refusal shows that the server survived that particular body, not
        // just the last one.
        EXPECT_EQ(test::postMCP(port_, test::rpc("ping")).status, 200);
    }
}

TEST_F(HostileClients, NestingCountsTheBodyAsTheFirstLevel)
{
    // The body's object is level 1, so 511 arrays inside it make 512 levels.
    const auto pingNested = [&](std::size_t arrays) {
        return test::postMCP(port_, test::rpc("ping", nestedArrays(arrays)));
    };
    // 1 level for the body plus 511 arrays is 512, the deepest accepted; 512 arrays make 513 and
    // are refused.
    const test::HTTPResult deepest = pingNested(511);
    EXPECT_EQ(deepest.status, 200);
    EXPECT_EQ(nlohmann::json::parse(deepest.body)["result"], nlohmann::json::object());
    EXPECT_EQ(pingNested(512).status, 400);

    // An id is echoed in the reply, so here the server must write the nesting as well as read it.
    // The reply's own object is again level 1, which makes 512 levels on the way out too.
    const test::HTTPResult deepestID = test::postMCP(port_, R"({"jsonrpc":"2.0","method":"ping","id":)" + nestedArrays(511) + "}");
    EXPECT_EQ(deepestID.status, 200);
    EXPECT_EQ(nlohmann::json::parse(deepestID.body)["id"], nlohmann::json::parse(nestedArrays(511)));
}

TEST_F(HostileClients, AHalfClosedClientGetsItsReply)
{
    // The first request is answered by the protocol layer, the second has to run a tool handler
    // before there is a reply.
    const std::string requests[] = {test::rpc("ping"), test::rpc("tools/call", R"({"name":"library_stats"})")};
    for (const std::string& body : requests) {
        SCOPED_TRACE(body);
        const int fd = test::connectTo(port_);
        const std::string request = rawPost(body);
        // MSG_NOSIGNAL turns a send on a closed connection into an error return; without it
        // SIGPIPE would end the test process.
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        // SHUT_WR ends the client's sending side but leaves its receiving side open. The server
        // reads end-of-stream and must not mistake it for a client that has left, whose work would
        // be cancelled.
        ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
        std::string response;
        // The server closes the connection after its one reply, so reading up to the close
        // collects the whole response.
        EXPECT_TRUE(test::readUntilClosed(fd, response, 20'000));
        ::close(fd);
        EXPECT_EQ(test::statusOf(response), 200) << response;
        EXPECT_NE(response.find(R"("id":1)"), std::string::npos) << response;
    }
}

TEST_F(HostileClients, OutOfDescriptorsTheServerWaitsQuietlyAndAnswersOnceOneFrees)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' type checks need descriptors of their own and report false errors here.
    GTEST_SKIP() << "runs in the optimised build only";
#endif
    constexpr int kLimit = 128;
    test::EndpointProcess endpoint(folder_.storage(), kLimit);

    // Idle connections take every descriptor; a few more wait in the backlog.
    std::vector<int> idle;
    // Counting starts from the descriptors the process already holds. If it has 20 open, 116
    // connections are made: 108 bring it to 128 and 8 are left over in the backlog.
    for (int i = endpoint.openFiles(); i < kLimit + 8; ++i)
        idle.push_back(test::connectTo(endpoint.port()));
    // A connect succeeds as soon as the kernel has queued it, before the other process accepts it,
    // so the count is polled for about ten seconds at most.
    for (int wait = 0; wait < 1000 && endpoint.openFiles() < kLimit; ++wait)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(endpoint.openFiles(), kLimit);

    // Connections left in the backlog keep the listening socket readable. A loop that retried
    // accept at once would use close to a full processor; the bound allows 0.2 of the elapsed
    // time, about 1 s in 5 s.
    const double cpuBefore = endpoint.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const double cpuUsed = endpoint.cpuSeconds() - cpuBefore;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(cpuUsed, 0.2 * elapsed) << cpuUsed << " s of processor time in " << elapsed << " s";

    // Connecting and sending work although the server has no descriptor to spare, because the
    // kernel completes the handshake and buffers the request for a connection still in the
    // backlog.
    const int waiting = test::connectTo(endpoint.port());
    const std::string request = rawPost(test::rpc("ping"));
    ASSERT_EQ(::send(waiting, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // Once the server notices these closes it gets descriptors back and can work through the
    // backlog up to the waiting request.
    for (const int fd : idle)
        ::close(fd);
    std::string response;
    EXPECT_TRUE(test::readUntilClosed(waiting, response, 20'000));
    ::close(waiting);
    EXPECT_EQ(test::statusOf(response), 200) << response;
}

// Kills the endpoint process while several clients propose shotlists, five times over.
// Every reopening must leave a sound database holding every acknowledged shotlist, and
// exactly the stills its shots name.
class ProposalKills : public test::OrganizationTest {
protected:
    void SetUp() override
    {
        OrganizationTest::SetUp();
        // The six stills lie at 0, 10, 20, 30, 40 and 50 seconds, the same times at which the
        // shots of proposal() start.
        addClip("A", 60);
        for (int ordinal = 0; ordinal < 6; ++ordinal)
            addStill("A", ordinal, ordinal * 10.0);
    }

    // The key must differ for each call, because it is sent as the idempotency key and a repeated
    // one could stand for an earlier proposal.
    static nlohmann::json proposal(const std::string& key)
    {
        nlohmann::json shots = nlohmann::json::array();
        for (int i = 0; i < 6; ++i)
            shots.push_back({{"clip_id", "A"}, {"revision", 1}, {"start", i * 10.0}, {"duration", 2.0}});
        return {{"name", "create_shotlist"},
                {"arguments", {{"title", "Burst " + key}, {"shots", shots}, {"idempotency_key", key}}}};
    }

    // Acknowledged shotlists need only be a subset of the saved ones: a kill may fall after the
    // save and before the reply, leaving a saved shotlist that no client heard of. Stills are
    // compared for equality, so a file without a shot fails just as a shot without its file does.
    void expectConsistent(const std::set<std::string>& acknowledged)
    {
        Connection db(folder_.databaseFile(), 5s, Connection::Access::readOnlyQueries);
        EXPECT_EQ(db.queryValue<std::string>("PRAGMA integrity_check"), "ok");
        // Both queries name their column `value`, so one reader serves them. The set drops
        // repeats, which suits a comparison of which names exist.
        const auto column = [&](const char* sql) {
            const auto values = db.fetchAll(sql, [](const Row& row) { return row.get<std::string>("value"); });
            return std::set<std::string>(values.begin(), values.end());
        };
        const std::set<std::string> saved = column("SELECT id AS value FROM shotlists");
        for (const std::string& id : acknowledged)
            EXPECT_TRUE(saved.contains(id)) << id;
        const std::set<std::string> named = column("SELECT framePath AS value FROM shots WHERE framePath IS NOT NULL");
        const std::vector<std::string> files = shotStillFiles();
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), named);
    }
};

TEST_F(ProposalKills, EveryReopeningIsSoundAndHoldsExactlyTheNamedStills)
{
    // Kept across rounds, so a shotlist acknowledged in round 0 must still be there after every
    // later kill.
    std::set<std::string> acknowledged;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        test::EndpointProcess endpoint(folder_.storage());
        // Checked with the new process up and before any client starts, so nothing is being
        // written during the comparison.
        expectConsistent(acknowledged);
        ASSERT_EQ(test::postMCP(endpoint.port(), test::rpc("ping")).status, 200);

        std::mutex mutex;
        std::atomic<int> answered = 0;
        std::atomic<bool> stop = false;
        // Declared after the mutex and the atomics that the threads use, so the threads are joined
        // before those are destroyed.
        std::vector<std::jthread> clients;
        for (int client = 0; client < 4; ++client) {
            // `client` is captured by value because the loop goes on changing it while the thread
            // runs.
            clients.emplace_back([&, client] {
                for (int call = 0; !stop; ++call) {
                    // Round, client and call together make the key unique: round 2, client 3,
                    // first call gives "2-3-0".
                    const std::string key = std::to_string(round) + "-" + std::to_string(client) + "-" + std::to_string(call);
                    try {
                        const test::HTTPResult result =
                            test::postMCP(endpoint.port(), test::rpc("tools/call", proposal(key).dump()));
                        const nlohmann::json reply = nlohmann::json::parse(result.body);
                        const nlohmann::json& content = reply["result"]["structuredContent"];
                        // An id is recorded only from a complete reply, the point from which the
                        // shotlist has to survive a kill.
                        if (result.status == 200 && content.contains("shotlist_id")) {
                            std::lock_guard lock(mutex);
                            acknowledged.insert(content["shotlist_id"].get<std::string>());
                        }
                        // Counts parsed replies of any outcome, so refused proposals move the
                        // round towards its kill too.
                        ++answered;
                    } catch (const std::exception&) {
                        return; // the endpoint was killed under this call
                    }
                }
            });
        }
        // Kill at a different point of the burst each round.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        // The rounds wait for 4, 7, 10, 13 and 16 answers. The deadline keeps an endpoint that
        // stops answering from hanging the test.
        while (answered < 4 + 3 * round && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(1ms);
        // The kill comes before `stop`, so that clients are still sending when the process dies.
        // Clearing the vector then joins them, after which `acknowledged` can be read without the
        // lock.
        endpoint.kill();
        stop = true;
        clients.clear();
    }
    // Guards against an empty pass: with nothing acknowledged, the subset check would hold
    // trivially.
    EXPECT_GE(acknowledged.size(), 4u);
    // The loop checks at the start of a round, so the last kill needs one more reopening.
    test::EndpointProcess reopened(folder_.storage());
    expectConsistent(acknowledged);
}

} // namespace
} // namespace quorv
