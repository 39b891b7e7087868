// Finding and reading the cached JPEG files that tools attach and resources return. A
// contact sheet lies beside the stills it was made with, so a clip's (or a range job's)
// sheet is found from its first still.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <cstdint>
#include <string>

namespace quorv {

class Catalogue;

namespace QuorvMCP {

// The storage-relative path of the contact sheet in the folder of the still.
std::string contactSheetPath(const PreviewFrame& firstStill);

// The file's bytes through Catalogue::previewData (clip check at the revision, cache-folder
// confinement, size cap); throws its errors.
std::string readPreview(const Catalogue& catalogue, const std::string& path, const std::string& clipID,
                        std::int64_t revision);

} // namespace QuorvMCP
} // namespace quorv
