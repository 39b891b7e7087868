/*
 * Encodes a picture in memory, then writes the bytes through a raw file descriptor that is closed
 * on success and failure alike.
 */
#include "QuorvCore/Media/Internal/JPEGFile.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Support/FileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorv::media {

void writeJPEG(const RGBImage& image, const std::filesystem::path& file)
{
    // Encoding comes before the open because O_TRUNC empties an existing file; a failed encode
    // leaves it as it was.
    const std::vector<std::uint8_t> jpeg = encodeJPEG(image, kJPEGQuality);
    const int output = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0)
        throw LibraryError(LibraryError::Code::unreadableVideo);
    try {
        writeAll(output, jpeg, file);
    } catch (...) {
        ::close(output);
        throw;
    }
    // A delayed write error may surface only at close, so its result counts as well.
    if (::close(output) != 0)
        throw std::system_error(errno, std::generic_category(), "Unable to write " + file.string());
}

} // namespace quorv::media
