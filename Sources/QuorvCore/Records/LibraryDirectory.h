// One folder seen under a root by a scan: a row of the table "directories".
#pragma once

#include <string>

namespace quorv {

struct LibraryDirectory {
    // The root's id, ":" and relativePath.
    std::string id;
    std::string rootID;
    std::string relativePath;
    std::string name;

    friend bool operator==(const LibraryDirectory&, const LibraryDirectory&) = default;
};

} // namespace quorv
