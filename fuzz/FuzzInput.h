// Helpers the fuzz targets share: the input as text, and as a file that lives in memory for
// readers that take a path or a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorv::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// An anonymous in-memory file holding the bytes, positioned at its start; closed with it.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int descriptor() const { return fd_; }
    // A path that opens the same file ("/proc/self/fd/N").
    std::string path() const;

private:
    int fd_;
};

} // namespace quorv::fuzz
