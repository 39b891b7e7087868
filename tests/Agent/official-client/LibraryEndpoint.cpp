// A real agent endpoint over a real library for the official MCP client test: 45 generated
// clips in one connected folder ("Reel/shot-00.mp4" …), the first two prepared with stills
// and embedded with the tiny CLIP model, a collection "Harbour" holding the first clip.
// Prints its port, serves until stdin closes.
#include "AgentServices.h"
#include "EndpointPort.h"
#include "TestSupport/GeneratedLibrary.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "TestSupport/Fixtures.h"

#include <fmt/format.h>

#include <iostream>
#include <string>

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
    std::cout << quorv::test::startOnFreePort(server) << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    server.stop();
}
