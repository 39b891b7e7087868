// How a scan groups the files it finds into reconciliation writes: each write costs a commit,
// so files go to the catalogue in batches, across folders.
#pragma once

#include <chrono>
#include <cstddef>

namespace quorv {

struct ScanBatching {
    // Files per write at most; 1 reconciles each file in a write of its own.
    std::size_t maxFiles = 1000;
    // A batch is written once its first file has waited this long, full or not.
    std::chrono::milliseconds maxWait{100};
};

} // namespace quorv
