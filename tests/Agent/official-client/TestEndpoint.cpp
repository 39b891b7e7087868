// A real agent endpoint for the official MCP client tests: library_stats and the statistics
// resource answer an empty library, every other tool fails the ordinary way. Prints its
// port, serves until stdin closes.
#include "QuorvCore/Agent/LocalMCPServer.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

int main()
{
    const nlohmann::json emptyLibrary = {
        {"roots", nlohmann::json::array()}, {"clips", 0}, {"inventory", 0}, {"generation", 0}};
    quorv::MCPHandlers handlers;
    handlers.tools["library_stats"] = [emptyLibrary](const nlohmann::json&, std::stop_token) {
        return quorv::ToolOutput{emptyLibrary, {}};
    };
    handlers.methods["resources/read"] = [emptyLibrary](const nlohmann::json& params, std::stop_token) {
        const std::string uri = params.value("uri", "");
        if (uri != "quorv://library/stats")
            throw std::invalid_argument("Unknown resource");
        return nlohmann::json{{"contents",
            {{{"uri", uri}, {"mimeType", "application/json"}, {"text", emptyLibrary.dump()}}}}};
    };
    quorv::LocalMCPServer server(handlers);
    for (int attempt = 0;; ++attempt) {
        const int port = freePort();
        try {
            server.start(port);
            std::cout << port << std::endl;
            break;
        } catch (const std::system_error&) {
            if (attempt == 20)
                throw;
        }
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
    server.stop();
}
