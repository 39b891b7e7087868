// One cached still of a clip (a row of the table "frames"), or a range still that is never
// stored.
#pragma once

#include <cstdint>
#include <string>

namespace quorv {

struct PreviewFrame {
    std::string id;
    std::string assetID;
    // Position of the still in its set, from 0.
    std::int64_t ordinal = 0;
    // Media time asked for and media time of the image obtained, in seconds.
    double requested = 0;
    double actual = 0;
    // The JPEG file, relative to the storage folder.
    std::string path;

    friend bool operator==(const PreviewFrame&, const PreviewFrame&) = default;
};

} // namespace quorv
