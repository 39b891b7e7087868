#include "QuorvCore/Agent/LoopbackPeer.h"

#include "QuorvCore/Support/FileContents.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace quorv {

namespace {

std::optional<std::uint32_t> hexNumber(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "0100007F:1F90" or 32 hex digits and a port. The kernel prints each 32-bit word of the
// address as a native integer, so its bytes in memory are the address in network order.
std::optional<TCPEndpoint> parseEndpoint(std::string_view text, bool ipv6)
{
    const std::size_t colon = text.find(':');
    const std::size_t addressDigits = ipv6 ? 32 : 8;
    if (colon != addressDigits)
        return std::nullopt;
    const auto port = hexNumber(text.substr(colon + 1));
    if (!port || *port > 0xFFFF)
        return std::nullopt;

    std::array<std::uint8_t, 16> bytes{};
    std::uint8_t* words = ipv6 ? bytes.data() : bytes.data() + 12;
    for (std::size_t i = 0; i < addressDigits / 8; ++i) {
        const auto word = hexNumber(text.substr(i * 8, 8));
        if (!word)
            return std::nullopt;
        std::memcpy(words + i * 4, &*word, 4);
    }
    if (!ipv6) {
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
    }
    TCPEndpoint endpoint;
    endpoint.address = bytes;
    endpoint.port = static_cast<std::uint16_t>(*port);
    return endpoint;
}

// One of the kernel's socket tables; empty where there is none (IPv6 turned off) or no
// descriptor is left to open it.
std::string socketTable(const char* path)
{
    try {
        return readWholeFile(path);
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

// The owner of the live TCP socket local -> remote by one sock_diag lookup; nothing when the
// kernel does not know it, knows it only as an orphan, or cannot answer.
std::optional<uid_t> socketOwnerByNetlink(const TCPEndpoint& local, const TCPEndpoint& remote)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct Request {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    // The socket whose own end is id.src and whose peer is id.dst.
    request.body.id.idiag_sport = htons(local.port);
    request.body.id.idiag_dport = htons(remote.port);
    std::memcpy(request.body.id.idiag_src, local.address.data() + 12, 4);
    std::memcpy(request.body.id.idiag_dst, remote.address.data() + 12, 4);
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    std::optional<uid_t> owner;
    alignas(nlmsghdr) char reply[8192];
    if (::send(fd, &request, sizeof request, 0) == static_cast<ssize_t>(sizeof request)) {
        const ssize_t length = ::recv(fd, reply, sizeof reply, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
        if (length >= static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            // The kernel answers a pair without a connection with the listening socket.
            const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            const inet_diag_sockid& found = message->id;
            const inet_diag_sockid& asked = request.body.id;
            const bool samePair = found.idiag_sport == asked.idiag_sport && found.idiag_dport == asked.idiag_dport
                && std::memcmp(found.idiag_src, asked.idiag_src, 4) == 0
                && std::memcmp(found.idiag_dst, asked.idiag_dst, 4) == 0;
            if (samePair && message->idiag_inode != 0)
                owner = message->idiag_uid;
        }
    }
    ::close(fd);
    return owner;
}

bool isIPv4Mapped(const TCPEndpoint& endpoint)
{
    static constexpr std::array<std::uint8_t, 12> kPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::equal(kPrefix.begin(), kPrefix.end(), endpoint.address.begin());
}

} // namespace

TCPEndpoint TCPEndpoint::ipv4(std::array<std::uint8_t, 4> bytes, std::uint16_t port)
{
    TCPEndpoint endpoint;
    endpoint.address[10] = 0xFF;
    endpoint.address[11] = 0xFF;
    std::memcpy(endpoint.address.data() + 12, bytes.data(), 4);
    endpoint.port = port;
    return endpoint;
}

std::optional<uid_t> socketOwnerInTable(std::string_view table, bool ipv6, const TCPEndpoint& local,
                                        const TCPEndpoint& remote)
{
    //   sl  local_address rem_address   st tx_queue:rx_queue tr:tm->when retrnsmt   uid  timeout inode …
    // An orphan (inode 0: the socket's process closed it) belongs to no one.
    std::size_t lineStart = 0;
    while (lineStart < table.size()) {
        std::size_t lineEnd = table.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = table.size();
        std::istringstream line{std::string(table.substr(lineStart, lineEnd - lineStart))};
        lineStart = lineEnd + 1;

        std::vector<std::string> columns;
        for (std::string column; columns.size() < 10 && line >> column;)
            columns.push_back(column);
        if (columns.size() < 10 || columns[9] == "0")
            continue;
        const auto entryLocal = parseEndpoint(columns[1], ipv6);
        const auto entryRemote = parseEndpoint(columns[2], ipv6);
        if (!entryLocal || !entryRemote || *entryLocal != local || *entryRemote != remote)
            continue;
        uid_t owner = 0;
        const auto [end, error] = std::from_chars(columns[7].data(), columns[7].data() + columns[7].size(), owner);
        if (error != std::errc() || end != columns[7].data() + columns[7].size())
            return std::nullopt;
        return owner;
    }
    return std::nullopt;
}

std::optional<uid_t> loopbackPeerOwner(const TCPEndpoint& peer, const TCPEndpoint& server)
{
    // The client's socket: its local end is the peer, its remote end is us.
    if (isIPv4Mapped(peer) && isIPv4Mapped(server))
        if (const auto owner = socketOwnerByNetlink(peer, server))
            return owner;
    if (const auto owner = socketOwnerInTable(socketTable("/proc/net/tcp"), false, peer, server))
        return owner;
    return socketOwnerInTable(socketTable("/proc/net/tcp6"), true, peer, server);
}

} // namespace quorv
