// A real agent endpoint for the official MCP client tests: library_stats and the statistics
// resource answer an empty library, every other tool fails the ordinary way. Prints its
// port, serves until stdin closes.
#include "EndpointPort.h"

#include "QuorvCore/Agent/LocalMCPServer.h"

#include <iostream>
#include <stdexcept>
#include <string>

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
    std::cout << quorv::test::startOnFreePort(server) << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    server.stop();
}
