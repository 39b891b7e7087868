// Starting an agent endpoint on a free loopback port, for the tests, the test endpoint
// programs and the endpoint benchmark.
#pragma once

#include "QuorvCore/Agent/LocalMCPServer.h"

namespace quorv::test {

// Starts the server on a port that was free a moment ago, retrying when another process
// took it in between. Returns the port.
int startOnFreePort(LocalMCPServer& server);

} // namespace quorv::test
