// Reads the bridge's input as lines from a file descriptor. A line ends at a line feed; a
// carriage return directly before it is removed; the last line may lack the line feed. A line
// longer than the bound is dropped as it streams in, so no input can make the reader hold
// more than the bound (plus one read chunk) in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

class LineReader {
public:
    struct Line {
        std::string text; // without its ending; empty when tooLong
        bool tooLong = false;
    };

    // Reads from `fd`, which stays owned by the caller; lines of more than `maxLineBytes`
    // bytes (ending excluded) come back as tooLong.
    LineReader(int fd, std::size_t maxLineBytes);

    // The next line, or nothing at the end of input. Blocks while the descriptor has no data.
    // A read error ends the input like its end.
    std::optional<Line> next();

private:
    bool fill();

    int fd_;
    std::size_t maxLineBytes_;
    std::vector<char> chunk_;
    std::size_t chunkStart_ = 0;
    std::size_t chunkEnd_ = 0;
    bool endOfInput_ = false;
};

} // namespace quorv
