// The change-detection stamp of one source file: an identity that survives moves where the
// volume allows it, the size and the modification time.
#pragma once

#include <cstdint>
#include <string>

namespace quorv {

struct Clip;

struct FileStamp {
    // "<device>:<inode>", "network-id:<id>" or "network-path:<path inside the volume>".
    std::string identity;
    std::int64_t size = 0;
    // Seconds since 1970, compared as an exact double.
    double modified = 0;

    // True when identity, size and modified all equal the clip's.
    bool matches(const Clip& clip) const;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace quorv
