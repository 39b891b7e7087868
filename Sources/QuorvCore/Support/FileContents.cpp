/*
 * Reads and writes whole files through POSIX descriptors, turning the errno of a failed call into
 * a filesystem_error that carries the path. Replacing a file follows a fixed order: create a
 * temporary beside the target, set its permissions, write, flush, close, rename. A failure after
 * the creation removes the temporary and passes the error on.
 */
#include "QuorvCore/Support/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace quorv {

namespace {

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& file, int error)
{
    throw std::filesystem::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    // Closes now, reporting the error close(2) gives.
    int close()
    {
        const int result = ::close(descriptor_);
        // Cleared whatever close returned; otherwise the destructor would close the number again,
        // when another thread may already have been given it.
        descriptor_ = -1;
        return result;
    }

private:
    int descriptor_;
};

} // namespace

std::string readWholeFile(const std::filesystem::path& file)
{
    const Descriptor input(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0)
        throwFileError("Could not read file", file, errno);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(input.get(), buffer, sizeof buffer);
        // A read interrupted by a signal has delivered nothing, so repeating it loses no bytes.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwFileError("Could not read file", file, errno);
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

void writeAll(int descriptor, std::span<const std::uint8_t> bytes, const std::filesystem::path& file)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of zero does not set errno, so EIO is reported in its place; going on would risk
        // looping without progress.
        if (count <= 0)
            throwFileError("Could not write file", file, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

void replaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           mode_t permissions)
{
    // mkstemp creates the file readable by its owner only; the permissions are set before
    // any byte is written.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp overwrites the six X characters in place, so `temporary` then holds the real name
    // that rename and unlink need. Rename works only within one file system, hence the target's
    // own folder.
    Descriptor output(::mkstemp(temporary.data()));
    if (output.get() < 0)
        throwFileError("Could not create a temporary file", temporary, errno);
    try {
        if (::fchmod(output.get(), permissions) != 0)
            throwFileError("Could not write file", temporary, errno);
        writeAll(output.get(), bytes, temporary);
        // Flushing before the rename keeps the new name from reaching the disk ahead of its bytes.
        // Close is checked too, because some file systems report a failed write only there.
        if (::fsync(output.get()) != 0 || output.close() != 0)
            throwFileError("Could not write file", temporary, errno);
        if (std::rename(temporary.c_str(), target.c_str()) != 0)
            throwFileError("Could not replace file", target, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace quorv
