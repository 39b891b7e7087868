#include "BridgeProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorv::test {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    return {fds[0], fds[1]};
}

void closeFD(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Appends what is readable now; false at the end of the stream.
bool readAvailable(int fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            return true;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

BridgeProcess::BridgeProcess(const Options& options)
{
    // Writing to a bridge that has already exited must fail, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "QUORVANE_MCP_URL=", 17) != 0)
            variables.emplace_back(*entry);
    if (options.endpoint)
        variables.push_back("QUORVANE_MCP_URL=" + *options.endpoint);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    Pipe in = makePipe();
    Pipe out = makePipe();
    Pipe err = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    // The child starts with SIGPIPE at its default, as under an assistant, not ignored as here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char* arguments[] = {const_cast<char*>(QUORV_BRIDGE_PATH), nullptr};
    const int spawned = ::posix_spawn(&pid_, QUORV_BRIDGE_PATH, &actions, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    closeFD(in.read);
    closeFD(out.write);
    closeFD(err.write);
    input_ = in.write;
    output_ = out.read;
    errors_ = err.read;
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " QUORV_BRIDGE_PATH);
    }
    if (options.closeOutput)
        closeFD(output_);
}

BridgeProcess::~BridgeProcess()
{
    closeFD(input_);
    closeFD(output_);
    closeFD(errors_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void BridgeProcess::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(input_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the bridge has stopped reading
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void BridgeProcess::closeInput()
{
    closeFD(input_);
}

std::optional<std::string> BridgeProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::size_t feed = pendingOutput_.find('\n'); feed != std::string::npos) {
            std::string line = pendingOutput_.substr(0, feed);
            pendingOutput_.erase(0, feed + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd entry{output_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) > 0 && !readAvailable(output_, pendingOutput_))
            closeFD(output_);
    }
}

BridgeResult BridgeProcess::finish(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    BridgeResult result;
    result.output = std::move(pendingOutput_);
    while (output_ >= 0 || errors_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        std::vector<pollfd> entries;
        for (int fd : {output_, errors_})
            if (fd >= 0)
                entries.push_back({fd, POLLIN, 0});
        if (::poll(entries.data(), entries.size(), static_cast<int>(left.count())) <= 0)
            continue;
        for (const pollfd& entry : entries) {
            if (!entry.revents)
                continue;
            int& fd = entry.fd == output_ ? output_ : errors_;
            if (!readAvailable(fd, fd == output_ ? result.output : result.errors))
                closeFD(fd);
        }
    }
    if (output_ >= 0 || errors_ >= 0)
        ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        result.exitStatus = 128 + WTERMSIG(status);
    return result;
}

BridgeResult runBridge(const std::optional<std::string>& endpoint, std::string_view input)
{
    BridgeProcess bridge({.endpoint = endpoint});
    std::thread writer([&] {
        bridge.send(input);
        bridge.closeInput();
    });
    BridgeResult result = bridge.finish();
    writer.join();
    return result;
}

} // namespace quorv::test
