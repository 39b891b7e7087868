/*
 * Runs the endpoint program as a child process joined to the test by two pipes. The child's first
 * output line gives its port, and the end of its input tells it to stop. Processor time and open
 * files are read from /proc by process id, so they need a child that has not been waited for yet.
 */
#include "EndpointProcess.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorv::test {

EndpointProcess::EndpointProcess(const std::filesystem::path& storage, std::optional<int> openFileLimit)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec applies to these descriptors but not to the copies dup2 makes, so the child
    // keeps only its standard input and output.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // Both strings are built before the fork because allocating memory in the child could block on
    // a lock held by another thread.
    const std::string program = QUORV_CATALOGUE_ENDPOINT;
    const std::string folder = storage.string();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        // Only system calls from here: the parent may have threads.
        if (openFileLimit) {
            const rlimit limit{static_cast<rlim_t>(*openFileLimit), static_cast<rlim_t>(*openFileLimit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
        }
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        // Nothing of the test's (its own server's sockets, its files) leaks into the program.
        ::close_range(3, ~0U, 0);
        ::execl(program.c_str(), program.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    std::string line;
    char c = 0;
    // Ends without a line if the child exits early, which works only because the parent has closed
    // its own copy of the write end.
    while (::read(fromChild[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fromChild[0]);
    if (line.empty()) {
        kill();
        throw std::runtime_error("the endpoint program did not start");
    }
    port_ = std::stoi(line);
}

EndpointProcess::~EndpointProcess()
{
    // After kill() the id is -1 and nothing is left to do. Otherwise the input must be closed
    // before waiting, or the child would never be told to end.
    if (pid_ <= 0)
        return;
    ::close(input_);
    ::waitpid(pid_, nullptr, 0);
}

void EndpointProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(input_);
    pid_ = -1;
}

double EndpointProcess::cpuSeconds() const
{
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) start at ") ".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    const double ticks = std::stod(values.at(11)) + std::stod(values.at(12));
    // The kernel counts in clock ticks: at 100 per second, 150 user and 50 system ticks give 2.0
    // seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int EndpointProcess::openFiles() const
{
    const std::filesystem::path folder = "/proc/" + std::to_string(pid_) + "/fd";
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace quorv::test
