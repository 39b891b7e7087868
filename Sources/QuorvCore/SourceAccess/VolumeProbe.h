// The system calls behind volumes: reads the process's mount table (re-read only when the
// kernel reports a change), finds filesystem UUIDs through udev's /dev/disk/by-uuid links
// or, for btrfs, /sys/fs/btrfs, and lists the gvfs share folders. It touches /proc, /dev,
// /sys and the mount in question only, so one dead network mount never stalls a question
// about another.
#pragma once

#include "QuorvCore/SourceAccess/MountTable.h"
#include "QuorvCore/SourceAccess/Volume.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

class VolumeProbe {
public:
    // Where the probe looks; tests point these at fixture files and folders.
    struct Locations {
        std::filesystem::path mountInfo = "/proc/self/mountinfo";
        std::filesystem::path uuidLinks = "/dev/disk/by-uuid";
        std::filesystem::path btrfsFileSystems = "/sys/fs/btrfs";
    };

    VolumeProbe(); // this process's real mount table
    explicit VolumeProbe(Locations locations);
    ~VolumeProbe();
    VolumeProbe(const VolumeProbe&) = delete;
    VolumeProbe& operator=(const VolumeProbe&) = delete;

    // The probe of this process's real mount table, shared by every caller; thread-safe.
    static VolumeProbe& system();

    // The current mount table (empty when it cannot be read).
    std::shared_ptr<const MountTable> mountTable();

    // The volume holding an absolute path (made lexically normal here), with its UUID.
    std::optional<Volume> volumeContaining(const std::filesystem::path& path);

    // Every mounted volume backed by a device or a network share, plus each gvfs share
    // folder, in mount-table order, with their UUIDs.
    std::vector<Volume> mountedVolumes();

private:
    std::optional<std::string> uuidOf(const Volume& volume);
    std::optional<std::string> uuidFromLinks(const Volume& volume) const;
    std::optional<std::string> uuidFromBtrfs(const Volume& volume) const;

    const Locations locations_;

    // Guards the mount table's file, its parsed form and the UUIDs found for its mounts.
    std::mutex mutex_;
    int mountInfoFile_ = -1;
    std::shared_ptr<const MountTable> table_;
    std::map<int, std::optional<std::string>> uuidByMountID_;
};

} // namespace quorv
