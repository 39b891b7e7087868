// One catalogued video file with the state of its preparation job, as read through the clip
// select list. Treated as immutable once read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorv {

struct Clip {
    std::string id;
    std::string rootID;
    // Path of the file inside its root folder, "/" between components.
    std::string relativePath;
    // relativePath without its last component; empty at the root's top level.
    std::string directory;
    // The file's stamp identity.
    std::string identity;
    std::int64_t size = 0;
    double modified = 0;
    // Content revision: 1 for a new clip, incremented on every content change and removal.
    std::int64_t revision = 1;
    // Media facts; zero or empty until metadata is stored.
    double duration = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string codec;
    std::optional<double> captured;
    // "removed", "missing", or the job state "pending", "running", "ready", "failed".
    std::string status;
    // The job's message of its last failure.
    std::optional<std::string> error;
    // Storage-relative path of the still nearest the middle of the overview set.
    std::optional<std::string> coverPath;
    double added = 0;
    bool favorite = false;
    std::string notes;

    // The file name without its extension ("A/B/clip.final.mov" gives "clip.final").
    std::string name() const;

    friend bool operator==(const Clip&, const Clip&) = default;
};

} // namespace quorv
