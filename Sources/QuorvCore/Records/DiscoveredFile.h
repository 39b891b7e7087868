// One stamped video file a scan found, handed to reconciliation with the others of its batch.
#pragma once

#include "QuorvCore/Records/FileStamp.h"

#include <string>

namespace quorv {

struct DiscoveredFile {
    // The file's path inside its root.
    std::string relativePath;
    FileStamp stamp;
};

} // namespace quorv
