// The catalogue endpoint program (endpoint-programs/CatalogueEndpoint.cpp) as a child
// process of a test: started over a storage folder, optionally with a lowered limit of open
// files, stopped by closing its input or killed outright.
#pragma once

#include <filesystem>
#include <optional>

#include <sys/types.h>

namespace quorv::test {

class EndpointProcess {
public:
    // Starts the program and waits until it prints its port. Throws std::runtime_error when
    // it ends before that.
    explicit EndpointProcess(const std::filesystem::path& storage, std::optional<int> openFileLimit = std::nullopt);
    // Closes its input and waits for it to end (unless it was killed).
    ~EndpointProcess();
    EndpointProcess(const EndpointProcess&) = delete;
    EndpointProcess& operator=(const EndpointProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // SIGKILL, then waits for the process to end.
    void kill();
    // Seconds of processor time the process used so far (user and system).
    double cpuSeconds() const;
    // How many file descriptors the process holds.
    int openFiles() const;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
};

} // namespace quorv::test
