// quorv-mcp-bridge: relays MCP messages between standard input and output and the
// application's local agent endpoint, named by QUORVANE_MCP_URL. Reads no arguments.
// Exit status 0 at the end of input (or when standard output is closed), 64 when the
// endpoint is missing or not in its accepted form.
#include "bridge/EndpointAddress.h"
#include "bridge/EndpointClient.h"
#include "bridge/LineReader.h"
#include "bridge/LineWriter.h"
#include "bridge/QuorvMCPBridge.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace {

constexpr int kExitInvalidEndpoint = 64;
constexpr int kExitInternalFailure = 70;

} // namespace

int main()
{
    const char* endpoint = std::getenv(quorv::kEndpointVariable);
    if (!endpoint || !quorv::isAcceptedEndpoint(endpoint)) {
        std::fprintf(stderr, "%s\n", quorv::kEndpointRequiredMessage);
        return kExitInvalidEndpoint;
    }
    // An assistant that closes our output must not kill us with SIGPIPE: the failed write
    // ends the run instead.
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = EXIT_SUCCESS;
    try {
        quorv::EndpointClient client(endpoint);
        quorv::LineWriter output(STDOUT_FILENO);
        quorv::LineReader input(STDIN_FILENO, quorv::QuorvMCPBridge::kMaxLineBytes);
        quorv::QuorvMCPBridge(client, output).run(input);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = kExitInternalFailure;
    }
    curl_global_cleanup();
    return status;
}
