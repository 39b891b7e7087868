/*
 * Copies the input into an anonymous memory file that a descriptor or a /proc path can read from
 * its first byte.
 */
#include "FuzzInput.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace quorv::fuzz {

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
    : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (fd_ < 0)
        std::abort();
    for (std::size_t written = 0; written < size;) {
        // A write may take only part of the bytes; the next one continues after them.
        const ssize_t count = ::write(fd_, data + written, size - written);
        if (count <= 0)
            std::abort();
        written += static_cast<std::size_t>(count);
    }
    ::lseek(fd_, 0, SEEK_SET);
}

MemoryFile::~MemoryFile()
{
    ::close(fd_);
}

std::string MemoryFile::path() const
{
    return "/proc/self/fd/" + std::to_string(fd_);
}

} // namespace quorv::fuzz
