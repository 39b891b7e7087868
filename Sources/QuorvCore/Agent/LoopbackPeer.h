// Who is on the other end of a loopback connection. Every user of the machine can reach
// 127.0.0.1, so the server asks the kernel's socket table which user owns the client's end
// of the connection and serves only its own user. The connection is found by its address
// pair in whatever state it is (a client that sent its request and half-closed is in
// FIN_WAIT); an orphan, whose process has closed it, has left and belongs to no one. The kernel answers one exact lookup over
// sock_diag netlink; when that finds nothing, the tables in /proc/net/tcp and /proc/net/tcp6
// are searched (their size grows with every socket of the machine, closed ones included,
// so they cannot be read at every accept). The parser takes their text, for fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace quorv {

// An address as 16 bytes in network order (IPv4 as an IPv4-mapped IPv6 address) and a port.
struct TCPEndpoint {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;

    static TCPEndpoint ipv4(std::array<std::uint8_t, 4> bytes, std::uint16_t port);
    friend bool operator==(const TCPEndpoint&, const TCPEndpoint&) = default;
};

// The owner of the live socket whose local end is `local` and whose remote end is `remote`, found in the text of /proc/net/tcp (`ipv6` false) or /proc/net/tcp6 (true).
std::optional<uid_t> socketOwnerInTable(std::string_view table, bool ipv6, const TCPEndpoint& local,
                                        const TCPEndpoint& remote);

// The user owning the client's end of an accepted connection (`peer` is the client's
// address, `server` ours), searched in both tables; nothing when it is not found or the
// client has closed it.
std::optional<uid_t> loopbackPeerOwner(const TCPEndpoint& peer, const TCPEndpoint& server);

} // namespace quorv
