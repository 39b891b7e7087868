/*
 * Keeps a parsed mount table and a UUID cache up to date and builds volumes from them.
 * `volumeContaining` and `mountedVolumes` first take a snapshot from `mountTable`, then ask
 * `uuidOf` for each volume's UUID, which tries the udev links and then sysfs for btrfs. The cache
 * is keyed by mount ID and holds only as long as the table it belongs to. `mountTable` and
 * `uuidOf` take the non-recursive mutex themselves, so neither may be called with it held.
 */
#include "QuorvCore/SourceAccess/VolumeProbe.h"

#include "QuorvCore/Support/StandardPath.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <system_error>

namespace quorv {

namespace {

// The file stays open between reads, so each read must start with a seek to the beginning. A read
// error ends the loop and returns the text gathered so far.
std::string readWhole(int file)
{
    std::string text;
    if (lseek(file, 0, SEEK_SET) < 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// The kernel flags a changed mount table with POLLPRI on an open mountinfo file.
bool tableChanged(int file)
{
    // The zero timeout makes this a check, not a wait. The kernel reports a change once per open
    // file, so a true result must be followed by a new read.
    pollfd watch{file, POLLPRI, 0};
    return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0;
}

// `st_rdev` is the device a node stands for, not the one it is stored on. `stat` follows links, so
// a by-uuid link yields its target's number.
std::optional<dev_t> deviceNumber(const std::filesystem::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !(S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)))
        return std::nullopt;
    return info.st_rdev;
}

} // namespace

VolumeProbe::VolumeProbe() : VolumeProbe(Locations{}) {}

VolumeProbe::VolumeProbe(Locations locations) : locations_(std::move(locations)) {}

VolumeProbe::~VolumeProbe()
{
    if (mountInfoFile_ >= 0)
        close(mountInfoFile_);
}

VolumeProbe& VolumeProbe::system()
{
    static VolumeProbe probe;
    return probe;
}

std::shared_ptr<const MountTable> VolumeProbe::mountTable()
{
    std::lock_guard lock(mutex_);
    if (mountInfoFile_ < 0)
        mountInfoFile_ = open(locations_.mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    // The check comes before the read, so a change that happens during the read is reported on the
    // next call.
    if (table_ == nullptr || (mountInfoFile_ >= 0 && tableChanged(mountInfoFile_))) {
        // A new object replaces the old one, so callers still holding the previous table keep a
        // consistent snapshot.
        table_ = std::make_shared<const MountTable>(
            mountInfoFile_ >= 0 ? MountTable::parse(readWhole(mountInfoFile_)) : MountTable());
        // The kernel may give a freed mount ID to another mount, so UUIDs found under the old
        // table must go with it.
        uuidByMountID_.clear();
    }
    return table_;
}

std::optional<Volume> VolumeProbe::volumeContaining(const std::filesystem::path& path)
{
    const std::shared_ptr<const MountTable> table = mountTable();
    std::optional<Volume> volume = Volume::containing(*table, standardizedPath(path));
    if (volume)
        volume->uuid = uuidOf(*volume);
    return volume;
}

std::vector<Volume> VolumeProbe::mountedVolumes()
{
    const std::shared_ptr<const MountTable> table = mountTable();
    std::vector<Volume> volumes;
    for (const MountRecord& record : table->records()) {
        if (record.fileSystemType == kGvfsFileSystemType) {
            std::error_code ignored;
            // A mount that cannot be listed yields an end iterator, so it adds no shares.
            for (const auto& entry : std::filesystem::directory_iterator(record.mountPoint, ignored))
                volumes.push_back(Volume::gvfsShare(record, entry.path().filename().string()));
            continue;
        }
        Volume volume = Volume::ofMount(record);
        // Leaves out mounts with no device behind them, such as proc and tmpfs.
        if (!volume.network && !volume.device.starts_with("/dev/"))
            continue;
        volume.uuid = uuidOf(volume);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::optional<std::string> VolumeProbe::uuidOf(const Volume& volume)
{
    if (volume.network)
        return std::nullopt;
    {
        // The lock is dropped before the device lookups so they don't hold up other callers. Two
        // threads may then look up the same mount, and the later one stores its result over the
        // first.
        std::lock_guard lock(mutex_);
        if (const auto known = uuidByMountID_.find(volume.mountID); known != uuidByMountID_.end())
            return known->second;
    }
    std::optional<std::string> uuid = uuidFromLinks(volume);
    if (!uuid && volume.fileSystemType == "btrfs")
        uuid = uuidFromBtrfs(volume);
    std::lock_guard lock(mutex_);
    // A failed lookup is stored too, so it is not repeated until the mount table changes.
    uuidByMountID_[volume.mountID] = uuid;
    return uuid;
}

// udev links each filesystem's UUID to its block device. The mount table names the device
// by number (ext4, xfs) or, for btrfs, whose mounts carry an anonymous number, by path.
std::optional<std::string> VolumeProbe::uuidFromLinks(const Volume& volume) const
{
    const dev_t byNumber = makedev(volume.major, volume.minor);
    const std::optional<dev_t> byPath =
        volume.device.starts_with("/dev/") ? deviceNumber(volume.device) : std::nullopt;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(locations_.uuidLinks, ignored)) {
        const std::optional<dev_t> device = deviceNumber(entry.path());
        // `device` holds a value here, so an empty `byPath` cannot equal it.
        if (device && (*device == byNumber || device == byPath))
            return entry.path().filename().string();
    }
    return std::nullopt;
}

// Without udev, btrfs still names each filesystem's folder in sysfs by its UUID and lists
// its member devices inside.
std::optional<std::string> VolumeProbe::uuidFromBtrfs(const Volume& volume) const
{
    if (!volume.device.starts_with("/dev/"))
        return std::nullopt;
    std::error_code error;
    // Sysfs lists members by kernel name, so a link such as "/dev/mapper/data" must first be
    // resolved to its node, for example "/dev/dm-0".
    const std::filesystem::path device = std::filesystem::canonical(volume.device, error);
    if (error)
        return std::nullopt;
    for (const auto& fileSystem : std::filesystem::directory_iterator(locations_.btrfsFileSystems, error)) {
        std::error_code missing;
        if (std::filesystem::exists(fileSystem.path() / "devices" / device.filename(), missing))
            return fileSystem.path().filename().string();
    }
    return std::nullopt;
}

} // namespace quorv
