// A real agent endpoint over the catalogue in the storage folder named by the first argument
// (opened as the application opens it, clean-up included), without a visual-search model,
// for the process tests: kills during writes and a lowered descriptor limit. Prints its
// port, serves until stdin closes.
#include "AgentServices.h"
#include "EndpointPort.h"

#include "QuorvCore/Agent/LocalMCPServer.h"
#include "QuorvCore/Catalogue/Catalogue.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: quorv-catalogue-endpoint STORAGE-FOLDER\n";
        return 2;
    }
    const std::filesystem::path storage = argv[1];
    quorv::Catalogue catalogue(storage);
    quorv::test::AgentServices services(catalogue, storage / "no-model");
    quorv::LocalMCPServer server(services.handlers);
    std::cout << quorv::test::startOnFreePort(server) << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    server.stop();
}
