// A volume as sources see it: one mounted filesystem, or one share folder inside the
// desktop's gvfs mount (/run/user/<uid>/gvfs/smb-share:server=…,share=…), which holds every
// share the user opened in the file manager and is split into one volume per share.
// Built from the mount table alone; the filesystem UUID is added by VolumeProbe.
#pragma once

#include "QuorvCore/SourceAccess/MountTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct Volume {
    std::string path;                 // mount point, or the gvfs share folder
    std::string fileSystemRoot = "/"; // the part of the filesystem that `path` shows
    std::string fileSystemType;
    std::string device;               // the mount's source
    unsigned major = 0;
    unsigned minor = 0;
    int mountID = 0;
    bool network = false;
    std::optional<std::string> remountAddress; // as the mount names it, possibly with credentials
    std::optional<std::string> uuid;           // filesystem UUID, when known

    // The volume that holds an absolute, lexically normal path; nothing when no mount does.
    static std::optional<Volume> containing(const MountTable& table, std::string_view path);

    // The volume of one mount record (a gvfs mount as a whole: no share folder).
    static Volume ofMount(const MountRecord& record);

    // The share folder `name` directly inside a gvfs mount.
    static Volume gvfsShare(const MountRecord& gvfsMount, std::string_view name);

    // Path of `item` (inside this volume) from the filesystem's root, without a leading
    // "/": the mounted root plus the path below the volume. Bind mounts and btrfs
    // subvolumes of one filesystem thus name one folder alike.
    std::string relativePath(std::string_view item) const;

    // The inverse of relativePath: where a filesystem-relative path appears under this
    // volume, or nothing when this volume does not show that part of the filesystem.
    std::optional<std::string> pathFor(std::string_view relative) const;
};

// Filesystems of network shares: their files have no persistent identifier here.
bool isNetworkFileSystem(std::string_view type);

// The type name of the desktop's gvfs FUSE mount.
inline constexpr std::string_view kGvfsFileSystemType = "fuse.gvfsd-fuse";

} // namespace quorv
