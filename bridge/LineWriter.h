// Writes the bridge's output lines to a file descriptor: each line with its line feed in one
// write(2) call (repeated only for what the kernel did not take), never through a stdio
// buffer, so a reply reaches the assistant as soon as it is ready.
#pragma once

#include <string>

namespace quorv {

class LineWriter {
public:
    // Writes to `fd`, which stays owned by the caller.
    explicit LineWriter(int fd);

    // Writes the text and a line feed. False once a write has failed (the reader closed its
    // end): nothing more is written after that.
    bool writeLine(std::string text);

    bool failed() const { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

} // namespace quorv
