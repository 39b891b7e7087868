#include "QuorvCore/Media/Internal/JPEGFile.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Media/Internal/FFmpegHandles.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quorv::media {

namespace {

struct TurboJPEGBuffer {
    unsigned char* data = nullptr;
    ~TurboJPEGBuffer() { tjFree(data); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

[[noreturn]] void throwWriteError(const std::filesystem::path& file, int error)
{
    throw std::system_error(error, std::generic_category(), "Unable to write " + file.string());
}

} // namespace

void writeJPEG(const RGBImage& image, const std::filesystem::path& file)
{
    TurboJPEGPtr compressor(tjInitCompress());
    if (!compressor)
        throwWriteError(file, ENOMEM);
    TurboJPEGBuffer jpeg;
    unsigned long size = 0;
    if (tjCompress2(compressor.get(), image.pixels.data(), image.width, image.stride(), image.height, TJPF_RGB,
                    &jpeg.data, &size, TJSAMP_420, kJPEGQuality, TJFLAG_ACCURATEDCT) != 0)
        throwWriteError(file, EIO);

    FileDescriptor output(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (output.get() < 0)
        throw LibraryError(LibraryError::Code::unreadableVideo);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(output.get(), jpeg.data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throwWriteError(file, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
    if (::close(output.release()) != 0)
        throwWriteError(file, errno);
}

std::optional<RGBImage> readJPEG(const std::filesystem::path& file)
{
    std::ifstream input(file, std::ios::binary);
    if (!input)
        return std::nullopt;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    TurboJPEGPtr decompressor(tjInitDecompress());
    if (!decompressor || bytes.empty())
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decompressor.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colourspace) != 0 || width <= 0 || height <= 0)
        return std::nullopt;
    RGBImage image(width, height);
    if (tjDecompress2(decompressor.get(), bytes.data(), bytes.size(), image.pixels.data(), width, image.stride(),
                      height, TJPF_RGB, TJFLAG_ACCURATEDCT) != 0)
        return std::nullopt;
    return image;
}

} // namespace quorv::media
