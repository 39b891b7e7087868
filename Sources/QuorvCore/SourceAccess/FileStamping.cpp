/*
 * Builds a file's stamp from one lstat call and the volume that holds the file. The volume decides
 * how the identity is formed: by path on a network share, by hashed UUID and inode where a UUID is
 * known, and by device number and inode otherwise. Size and modification time come from the same
 * lstat result in all three cases.
 */
#include "QuorvCore/SourceAccess/FileStamping.h"

#include "QuorvCore/SourceAccess/VolumeProbe.h"
#include "QuorvCore/Support/StandardPath.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace quorv {

namespace {

// 64-bit FNV-1a: XOR the byte in, then multiply, wrapping modulo 2^64. The result becomes part of
// file identities, so a change here changes the identity of files on volumes with a UUID.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Reading bytes as unsigned keeps values from 0x80 up from being sign-extended into the upper
    // bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// A number for the filesystem that stays the same across reboots and plug orders. btrfs
// numbers inodes per subvolume, so there the subvolume is folded in through statfs's f_fsid,
// which btrfs derives from the UUID and the subvolume id.
std::uint64_t stableFileSystemNumber(const Volume& volume, const std::filesystem::path& file)
{
    // The UUID must be present; stampFile checks that before calling.
    std::string key = *volume.uuid;
    struct statfs info {};
    // When statfs fails, the number rests on the UUID alone.
    if (volume.fileSystemType == "btrfs" && statfs(file.c_str(), &info) == 0) {
        int fsid[2];
        static_assert(sizeof fsid == sizeof info.f_fsid);
        std::memcpy(fsid, &info.f_fsid, sizeof fsid);
        // Halves 5 and 9 append ":5.9" to the UUID. The unsigned casts keep minus signs out of the
        // key.
        key += ":" + std::to_string(static_cast<unsigned>(fsid[0])) + "." + std::to_string(static_cast<unsigned>(fsid[1]));
    }
    return fnv1a(key);
}

} // namespace

FileStamp stampFile(const std::filesystem::path& file)
{
    return stampFile(file, VolumeProbe::system());
}

FileStamp stampFile(const std::filesystem::path& file, VolumeProbe& probe)
{
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0)
        throw std::filesystem::filesystem_error("Cannot read the file's attributes", file,
                                                std::error_code(errno, std::generic_category()));
    FileStamp stamp;
    const std::optional<Volume> volume = probe.volumeContaining(file);
    if (volume && volume->network) {
        stamp.identity = "network-path:" + volume->relativePath(standardizedPath(file));
    } else {
        const std::uint64_t fileSystem = volume && volume->uuid ? stableFileSystemNumber(*volume, file)
                                                                : static_cast<std::uint64_t>(info.st_dev);
        stamp.identity = std::to_string(fileSystem) + ":" + std::to_string(info.st_ino);
    }
    stamp.size = static_cast<std::int64_t>(info.st_size);
    // Seconds 100 and 500000000 nanoseconds give 100.5. At present-day times a double resolves
    // about a quarter of a microsecond, so closer times can compare equal.
    stamp.modified = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    return stamp;
}

} // namespace quorv
