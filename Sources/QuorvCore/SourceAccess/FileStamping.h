// Reading a source file's FileStamp. The identity survives renames and moves on local
// volumes: "<filesystem number>:<inode>", where the filesystem number is derived from the
// filesystem's UUID when it has one (st_dev changes when removable disks are plugged in
// another order, and on btrfs after a reboot) and is st_dev otherwise. Network shares give
// no persistent file identifier here, so their files are named by path:
// "network-path:<path inside the share>".
#pragma once

#include "QuorvCore/Records/FileStamp.h"

#include <filesystem>

namespace quorv {

class VolumeProbe;

// The stamp of the item at an absolute path, which is never followed when it is a symbolic
// link. Throws std::filesystem::filesystem_error when the item cannot be examined.
FileStamp stampFile(const std::filesystem::path& file);
FileStamp stampFile(const std::filesystem::path& file, VolumeProbe& probe);

} // namespace quorv
