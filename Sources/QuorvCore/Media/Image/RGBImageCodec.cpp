/*
 * Converts between JPEG bytes and RGBImage pixels through TurboJPEG. Reading a file loads it whole
 * and passes the bytes to the in-memory decoder. Pictures that cannot be decoded come back as an
 * empty optional, while a failed encode throws std::system_error. Every call creates its own codec
 * handle, so calls share no state.
 */
#include "QuorvCore/Media/Image/RGBImage.h"

#include "QuorvCore/Support/FileContents.h"

#include <turbojpeg.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace quorv {

namespace {

// Refuses pictures whose decoded pixels would not reasonably fit in memory.
constexpr long long kMaxPixels = 256LL * 1024 * 1024;

struct TurboJPEGDestroyer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJPEGHandle = std::unique_ptr<void, TurboJPEGDestroyer>;

// Owns the output that tjCompress2 allocates when handed a null pointer. It has to be released
// with tjFree, and the destructor does so on the throwing path too. Do not copy it, since both
// copies would free the same memory.
struct TurboJPEGBuffer {
    unsigned char* data = nullptr;
    ~TurboJPEGBuffer() { tjFree(data); }
};

} // namespace

std::optional<RGBImage> decodeJPEG(std::span<const std::uint8_t> bytes)
{
    const TurboJPEGHandle decoder(tjInitDecompress());
    if (!decoder || bytes.empty())
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // The header is read first because the pixel buffer is sized from it. Widening before the
    // multiplication keeps the product from overflowing int: 20000 by 20000 gives 400000000, which
    // is over the limit and refused before allocation.
    if (tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colourspace) != 0
        || width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxPixels)
        return std::nullopt;
    RGBImage image(width, height);
    if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), image.pixels.data(), width, image.stride(), height,
                      TJPF_RGB, TJFLAG_ACCURATEDCT) != 0)
        return std::nullopt;
    return image;
}

std::optional<RGBImage> readJPEG(const std::filesystem::path& file)
{
    std::string bytes;
    try {
        bytes = readWholeFile(file);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
    return decodeJPEG(bytesOf(bytes));
}

std::vector<std::uint8_t> encodeJPEG(const RGBImage& image, int quality)
{
    const TurboJPEGHandle encoder(tjInitCompress());
    if (!encoder)
        throw std::system_error(ENOMEM, std::generic_category(), "Unable to encode a JPEG");
    TurboJPEGBuffer jpeg;
    unsigned long size = 0;
    if (tjCompress2(encoder.get(), image.pixels.data(), image.width, image.stride(), image.height, TJPF_RGB,
                    &jpeg.data, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT) != 0)
        throw std::system_error(EIO, std::generic_category(), "Unable to encode a JPEG");
    // The bytes are copied into the vector before the buffer's destructor frees them.
    return {jpeg.data, jpeg.data + size};
}

} // namespace quorv
