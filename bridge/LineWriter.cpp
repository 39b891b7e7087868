/*
 * Appends the line feed, then loops until the descriptor has taken the whole text; a failure is
 * remembered in failed_ and stops later lines before they reach write(2).
 */
#include "bridge/LineWriter.h"

#include <cerrno>
#include <unistd.h>

namespace quorv {

LineWriter::LineWriter(int fd)
    : fd_(fd)
{
}

bool LineWriter::writeLine(std::string text)
{
    if (failed_)
        return false;
    text += '\n';
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd_, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            failed_ = true;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace quorv
