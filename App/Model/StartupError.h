// Start-up cannot go on: the catalogue or the agent-server settings could not be opened.
// what() is the whole sentence the user is shown.
#pragma once

#include <stdexcept>

namespace quorv {

class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorv
