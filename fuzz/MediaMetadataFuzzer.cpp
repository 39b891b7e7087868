// The media layer's metadata read, through FFmpeg's own demuxer, over an in-memory file.
#include "FuzzInput.h"

#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Media/MediaProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const quorv::MediaProcessor processor;
    const quorv::fuzz::MemoryFile file(data, size);
    try {
        processor.metadata(file.path());
    } catch (const quorv::LibraryError&) {
    }
    return 0;
}
