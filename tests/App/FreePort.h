// A loopback port for a server under test.
#pragma once

namespace quorv::test {

// A loopback port that was free a moment ago; 0 when none could be had.
int freePort();

} // namespace quorv::test
