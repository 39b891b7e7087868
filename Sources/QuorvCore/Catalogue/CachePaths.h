// Confinement of storage-relative cache paths to the three cache folders "previews/",
// "ranges/" and "shot-previews/". The check is made on the resolved path, not on the text
// given: "previews/../catalogue.sqlite", or a link inside a cache folder that points at
// another file of the storage folder, must never be read or deleted. The cache folders
// themselves are refused too. Paths that do not exist are confined all the same, so a
// missing file fails later with the file system's own error.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorv {

// The cache file to read: the storage folder joined with the path, every symbolic link
// resolved. Throws FileError(fileReadInvalidFileName) unless it lies inside a cache folder.
std::filesystem::path confinedCacheFile(const std::filesystem::path& storage, std::string_view relative);

// The cache entry to delete: its folder resolved, its last component kept as it is, so that
// a link is removed as a link and never followed. Throws FileError(fileReadInvalidFileName)
// unless the entry lies inside a cache folder.
std::filesystem::path confinedCacheEntry(const std::filesystem::path& storage, std::string_view relative);

} // namespace quorv
