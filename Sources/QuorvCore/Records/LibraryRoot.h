// One connected source folder: a row of the table "roots".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

struct LibraryRoot {
    std::string id;
    // Absolute path of the folder as last resolved.
    std::string path;
    // The folder's last path component when it was connected.
    std::string name;
    // Bookmark bytes by which the folder is found and opened again.
    std::optional<std::vector<std::uint8_t>> bookmark;
    bool available = true;
    // "local" or "nas".
    std::string sourceType = "local";
    std::optional<std::string> sourceIdentity;
    // Credential-free address for mounting a network share again.
    std::optional<std::string> remountURL;
    std::optional<std::string> volumeRelativePath;
    // "connected", "reconnecting", "offline" or "permission_required".
    std::string connectionState = "connected";

    friend bool operator==(const LibraryRoot&, const LibraryRoot&) = default;
};

} // namespace quorv
