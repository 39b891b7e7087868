/*
 * Tests the lookup of the user who owns one end of a loopback TCP connection, and a server that
 * turns away connections from other users. Fixed texts in the layout of Linux's /proc/net/tcp and
 * tcp6 go to socketOwnerInTable, while loopbackPeerOwner is asked about sockets this process
 * really holds. Both take the end in question first and the opposite end second. The last test
 * forks a child that gives up root, sends a request and pipes the reply back for the parent to
 * check.
 */
#include "AgentTestSupport.h"

#include "QuorvCore/Agent/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorv {
namespace {

TCPEndpoint loopback(std::uint16_t port) { return TCPEndpoint::ipv4({127, 0, 0, 1}, port); }

TEST(LoopbackPeer, FindsTheOwnerOfTheExactLiveConnectionInAnyState)
{
    // 8090 = 1F9A, 50000 = C350, 50001 = C351, 50002 = C352, 50003 = C353.
    const std::string tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F9A 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 101 1 0\n"
        "   1: 0100007F:C350 0100007F:1F9A 01 00000000:00000000 00:00000000 00000000  1000        0 102 1 0\n"
        "   2: 0100007F:1F9A 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 103 1 0\n"
        "   3: 0100007F:C351 0100007F:1F9A 06 00000000:00000000 03:00001770 00000000     0        0 0 3 0\n"
        "   4: 0100007F:C352 0100007F:1F9A 05 00000000:00000000 00:00000000 00000000  1002        0 0 3 0\n"
        "   5: 0100007F:C353 0100007F:1F9A 05 00000000:00000000 00:00000000 00000000  1004        0 105 1 0\n";
    struct Case {
        const char* name;
        TCPEndpoint local;
        TCPEndpoint remote;
        std::optional<uid_t> owner;
    };
    // Swapping the ends must pick another row: 50000 to 8090 is row 1 with uid 1000, 8090 to 50000
    // is row 2 with uid 0. Rows 4 and 5 share state 05, so only the inode tells them apart: 0
    // means no process holds the socket any more, 105 that one still does.
    const std::vector<Case> cases = {
        {"client end", loopback(50000), loopback(8090), 1000},
        {"server end", loopback(8090), loopback(50000), 0},
        {"time-wait is not a live connection", loopback(50001), loopback(8090), std::nullopt},
        {"an orphan its process closed belongs to no one", loopback(50002), loopback(8090), std::nullopt},
        {"half-closed and still open", loopback(50003), loopback(8090), 1004},
        {"unknown port", loopback(50004), loopback(8090), std::nullopt},
        {"other address", TCPEndpoint::ipv4({127, 0, 0, 2}, 50000), loopback(8090), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(socketOwnerInTable(tcp, false, c.local, c.remote), c.owner);
    }
}

TEST(LoopbackPeer, ReadsIPv4MappedAndIPv6Entries)
{
    const std::string tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0000000000000000FFFF00000100007F:C350 0000000000000000FFFF00000100007F:1F9A 01 00000000:00000000 "
        "00:00000000 00000000  1001        0 201 1 0\n"
        "   1: 00000000000000000000000001000000:C351 00000000000000000000000001000000:1F9A 01 00000000:00000000 "
        "00:00000000 00000000  1003        0 202 1 0\n";
    EXPECT_EQ(socketOwnerInTable(tcp6, true, loopback(50000), loopback(8090)), 1001u);
    TCPEndpoint ipv6Loopback;
    // Setting the last of the 16 bytes gives ::1, which row 1 prints with 01000000 as its final
    // word.
    ipv6Loopback.address[15] = 1;
    TCPEndpoint client = ipv6Loopback;
    client.port = 50001;
    TCPEndpoint server = ipv6Loopback;
    server.port = 8090;
    EXPECT_EQ(socketOwnerInTable(tcp6, true, client, server), 1003u);
    EXPECT_EQ(socketOwnerInTable(tcp6, false, loopback(50000), loopback(8090)), std::nullopt);
    // Text that can't be parsed yields no owner and no exception.
    EXPECT_EQ(socketOwnerInTable("garbage\n\n  1: zz:zz", false, loopback(1), loopback(2)), std::nullopt);
}

TEST(LoopbackPeer, FindsTheOwnerOfARealConnection)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname then
    // reads back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The kernel completes the connection from the listen queue, so no accept call is needed.
    const int client = test::connectTo(ntohs(address.sin_port));
    sockaddr_in clientAddress{};
    length = sizeof clientAddress;
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&clientAddress), &length), 0);

    const TCPEndpoint server = loopback(ntohs(address.sin_port));
    const TCPEndpoint peer = loopback(ntohs(clientAddress.sin_port));
    EXPECT_EQ(loopbackPeerOwner(peer, server), ::geteuid());
    // Flipping the lowest bit gives a port that surely differs, 50000 becoming 50001 and 50001
    // becoming 50000, so one end is right but the pair isn't.
    EXPECT_EQ(loopbackPeerOwner(server, loopback(ntohs(clientAddress.sin_port) ^ 1)), std::nullopt);
    // Half-closed, the client's socket is still its own; closed, it belongs to no one.
    ASSERT_EQ(::shutdown(client, SHUT_WR), 0);
    EXPECT_EQ(loopbackPeerOwner(peer, server), ::geteuid());
    ::close(client);
    EXPECT_EQ(loopbackPeerOwner(peer, server), std::nullopt);
    ::close(listener);
}

TEST(LoopbackPeer, RefusesAConnectionOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    LocalMCPServer server(MCPHandlers{});
    const int port = test::startOnFreePort(server);

    // Everything the child needs is made before fork: it only makes system calls.
    const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Accept: application/json\r\nContent-Length: 40\r\n\r\n"
                                R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int results[2];
    ASSERT_EQ(::pipe(results), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(results[0]);
        // Groups and gid go before the uid, because once setuid has dropped root the other two
        // calls would be refused. Each failing step has its own exit code, 2 to 5, which the
        // parent's status check reports.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            ::_exit(4);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            if (::write(results[1], buffer, static_cast<size_t>(n)) != n)
                ::_exit(5);
        ::_exit(0);
    }
    ::close(results[1]);
    std::string response;
    // With the parent's own copy of the write end closed, the pipe reports end of file once the
    // child exits. Draining it before waitpid keeps the child from blocking on a full pipe.
    test::readUntilClosed(results[0], response, 20'000);
    ::close(results[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(test::statusOf(response), 403) << response;
    const std::string body = response.substr(response.find("\r\n\r\n") + 4);
    EXPECT_EQ(nlohmann::json::parse(body),
              nlohmann::json::parse(
                  R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Forbidden: connection from another local user"},"id":null})"));

    // The server's own user is still served.
    EXPECT_EQ(test::postMCP(port, test::rpc("ping")).status, 200);
}

} // namespace
} // namespace quorv
