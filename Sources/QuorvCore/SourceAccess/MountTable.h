// The kernel's table of mounts as /proc/self/mountinfo gives it, parsed without touching
// the file system. Each line reads
//
//   mountID parentID major:minor root mountPoint options [optional fields...] - fsType source superOptions
//
// where root is the part of the filesystem mounted there ("/" for a whole filesystem, a
// folder for a bind mount or a btrfs subvolume) and paths escape space, tab, newline and
// backslash as three-digit octal ("\040").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorv {

struct MountRecord {
    int mountID = 0;
    int parentID = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // path inside the filesystem that is mounted here
    std::string mountPoint; // absolute path
    std::string fileSystemType;
    std::string source;     // device, "//server/share", "server:/export", ...
};

class MountTable {
public:
    MountTable() = default;
    explicit MountTable(std::vector<MountRecord> records) : records_(std::move(records)) {}

    // Parses mountinfo text; malformed lines are skipped.
    static MountTable parse(std::string_view text);

    const std::vector<MountRecord>& records() const { return records_; }

    // The mount that holds an absolute, lexically normal path: the one with the longest
    // mount point that is the path or a folder above it; of several mounts on one point the
    // last listed (the one on top). Null when none does.
    const MountRecord* containing(std::string_view path) const;

private:
    std::vector<MountRecord> records_;
};

// True when `path` is `folder` or lies below it (whole components: "/a/bc" is not below "/a/b").
bool isPathWithin(std::string_view path, std::string_view folder);

} // namespace quorv
