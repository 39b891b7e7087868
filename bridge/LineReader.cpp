/*
 * Cuts a byte stream into lines through one reused chunk. next() consumes the unread range between
 * chunkStart_ and chunkEnd_ and calls fill() only when that range is empty, so bytes after a line
 * feed wait for the following call.
 */
#include "bridge/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace quorv {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

} // namespace

LineReader::LineReader(int fd, std::size_t maxLineBytes)
    : fd_(fd)
    , maxLineBytes_(maxLineBytes)
    , chunk_(kChunkBytes)
{
}

bool LineReader::fill()
{
    if (endOfInput_)
        return false;
    for (;;) {
        const ssize_t count = ::read(fd_, chunk_.data(), chunk_.size());
        if (count > 0) {
            chunkStart_ = 0;
            chunkEnd_ = static_cast<std::size_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Both a count of zero and a read error arrive here; the flag stays set, so the descriptor
        // is not read again.
        endOfInput_ = true;
        return false;
    }
}

std::optional<LineReader::Line> LineReader::next()
{
    // One byte more than the bound is kept so that a line of exactly the bound followed by
    // CR LF still fits; anything longer is dropped.
    const std::size_t keepLimit = maxLineBytes_ + 1;
    Line line;
    bool sawBytes = false;
    for (;;) {
        if (chunkStart_ == chunkEnd_ && !fill()) {
            if (!sawBytes)
                return std::nullopt;
            break; // an unterminated last line
        }
        sawBytes = true;
        const char* begin = chunk_.data() + chunkStart_;
        const char* end = chunk_.data() + chunkEnd_;
        const char* feed = std::find(begin, end, '\n');
        const std::size_t count = static_cast<std::size_t>(feed - begin);
        if (!line.tooLong) {
            // With a bound of 4, "abcd" plus a carriage return is 5 bytes and is kept. A sixth
            // byte releases the text, and the rest of the line is skipped up to its line feed.
            if (line.text.size() + count > keepLimit) {
                line.tooLong = true;
                std::string().swap(line.text);
            } else {
                line.text.append(begin, count);
            }
        }
        chunkStart_ += count;
        if (feed != end) {
            ++chunkStart_;
            if (!line.tooLong && !line.text.empty() && line.text.back() == '\r')
                line.text.pop_back();
            break;
        }
    }
    // Catches a spare byte that was not a removed carriage return: with a bound of 4, "abcde"
    // passes the loop but is too long.
    if (!line.tooLong && line.text.size() > maxLineBytes_) {
        line.tooLong = true;
        std::string().swap(line.text);
    }
    return line;
}

} // namespace quorv
