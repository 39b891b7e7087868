// Which browser origins may call the endpoint: only pages served by this very server
// ("http://127.0.0.1:<port>" or "http://localhost:<port>", optionally with "/"), so a web
// page elsewhere cannot drive the library through the user's browser. The text is compared
// as written: no case folding, no normalising of the host or the port.
#pragma once

#include <string_view>

namespace quorv {

bool isOwnOrigin(std::string_view origin, int serverPort);

} // namespace quorv
