// A real agent endpoint over a real library for the official MCP client test: 45 generated
// clips in one connected folder ("Reel/shot-00.mp4" …), the first two prepared with stills
// and embedded with the tiny CLIP model, a collection "Harbour" holding the first clip.
// Prints its port, serves until stdin closes.
#include "AgentServices.h"
#include "GeneratedLibrary.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "TestSupport/Fixtures.h"

#include <fmt/format.h>

#include <iostream>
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
    quorv::test::GeneratedLibrary library;
    const std::filesystem::path clip = quorv::test::testPatternClip(2.0, 160, 90, "library-pattern.mp4");
    for (int i = 0; i < 45; ++i)
        library.addFile(clip, fmt::format("Reel/shot-{:02}.mp4", i));
    library.scan();
    library.prepare(2);
    quorv::test::AgentServices services(library.catalogue(), library.modelFolder());
    services.retrieval.prepareVisual([](const quorv::VisualProgress&) {});
    const std::string collection = library.catalogue().createCollection("Harbour");
    library.catalogue().setMembership(library.clipID("Reel/shot-00.mp4"), collection, true);

    quorv::LocalMCPServer server(services.handlers);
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
