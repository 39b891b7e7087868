// Runs the built quorv-mcp-bridge as a child process with pipes on its three standard
// streams, the way an assistant starts it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quorv::test {

struct BridgeResult {
    int exitStatus = -1; // -1 when the bridge did not exit by itself in time and was killed
    std::string output;
    std::string errors;
};

class BridgeProcess {
public:
    struct Options {
        std::optional<std::string> endpoint; // QUORVANE_MCP_URL; unset when nothing
        bool closeOutput = false;            // close the read end of standard output at once
    };

    explicit BridgeProcess(const Options& options);
    ~BridgeProcess();
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    // Writes all bytes to the bridge's standard input (blocks while the pipe is full).
    void send(std::string_view bytes);
    void closeInput();
    // The next line of standard output without its line feed, or nothing when none came in time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads both output streams to their end and waits for the exit; kills the bridge when
    // that takes longer than `timeout`.
    BridgeResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string pendingOutput_;
};

// Runs the bridge over the whole input (written while its output is read) and returns
// what it printed and its exit status.
BridgeResult runBridge(const std::optional<std::string>& endpoint, std::string_view input);

} // namespace quorv::test
