// The two blocking file-system questions a source scan asks, each run as one time-limited
// source read: the listing of a folder and the inspection of one entry. The defaults ask
// the file system; tests substitute their own to make reads fail or stall.
#pragma once

#include "QuorvCore/Records/FileStamp.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace quorv {

struct EntryInspection {
    // A symbolic link, whatever it points to: never recorded, never entered.
    bool skip = false;
    bool isFolder = false;
    bool isFile = false;
    // Present for a regular file with a video extension.
    std::optional<FileStamp> stamp;
};

struct ScanReads {
    // The direct entries of a folder, hidden ones (names beginning with ".") left out, in
    // any order. Throws when the folder cannot be listed.
    std::function<std::vector<std::filesystem::path>(const std::filesystem::path& folder)> list;
    // What an entry is, without following a link, with the stamp of a video file. Throws
    // when the entry cannot be examined.
    std::function<EntryInspection(const std::filesystem::path& entry)> inspect;

    static ScanReads fileSystem();
};

// True when the name's extension, lower-cased, is exactly mov, mp4 or m4v.
bool hasVideoExtension(const std::filesystem::path& file);

} // namespace quorv
