#include "TestSupport/FixtureMounts.h"

#include "QuorvCore/SourceAccess/Bookmark.h"
#include "QuorvCore/SourceAccess/MountTable.h"
#include "QuorvCore/Support/StandardPath.h"
#include "QuorvCore/Support/Uuid.h"

#include <fmt/format.h>

#include <unistd.h>

namespace quorv::test {

struct FixtureMounts::State {
    // Guards everything below; probes run on worker threads.
    std::mutex mutex;
    std::vector<std::string> lines;
    std::map<std::string, std::string> uuidByDevice;
    std::set<std::string> refused;

    MountTable table()
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return MountTable::parse(text);
    }
    void addUUID(Volume& volume)
    {
        if (const auto found = uuidByDevice.find(volume.device); found != uuidByDevice.end() && !volume.network)
            volume.uuid = found->second;
    }
};

FixtureMounts::FixtureMounts() : state_(std::make_shared<State>())
{
    state_->lines.push_back("1 0 8:1 / / rw - ext4 /dev/sda1 rw");
}

void FixtureMounts::mount(int mountID, const std::string& mountPoint, const std::string& type,
                          const std::string& source, const std::string& fileSystemRoot)
{
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(
        fmt::format("{} 1 0:{} {} {} rw - {} {} rw", mountID, mountID, fileSystemRoot, mountPoint, type, source));
}

void FixtureMounts::unmount(const std::string& mountPoint)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->lines, [&](const std::string& line) {
        return line.find(" " + mountPoint + " ") != std::string::npos;
    });
}

void FixtureMounts::setUUID(const std::string& device, const std::string& uuid)
{
    std::lock_guard lock(state_->mutex);
    state_->uuidByDevice[device] = uuid;
}

void FixtureMounts::refuseReading(const std::string& path)
{
    std::lock_guard lock(state_->mutex);
    state_->refused.insert(path);
}

SourceLookup::Probes FixtureMounts::probes() const
{
    return SourceLookup::Probes{
        [state = state_] {
            std::lock_guard lock(state->mutex);
            std::vector<Volume> volumes;
            const MountTable table = state->table();
            for (const MountRecord& record : table.records()) {
                Volume volume = Volume::ofMount(record);
                if (!volume.network && !volume.device.starts_with("/dev/"))
                    continue;
                state->addUUID(volume);
                volumes.push_back(std::move(volume));
            }
            return volumes;
        },
        [state = state_](const std::string& path) {
            std::lock_guard lock(state->mutex);
            std::optional<Volume> volume = Volume::containing(state->table(), standardizedPath(path));
            if (volume)
                state->addUUID(*volume);
            return volume;
        },
        [state = state_](const std::string& path) {
            std::lock_guard lock(state->mutex);
            return !state->refused.contains(path) && access(path.c_str(), R_OK | X_OK) == 0;
        },
    };
}

LibraryRoot FixtureMounts::rootFor(const std::string& folder, bool withBookmark) const
{
    const std::optional<Volume> volume = probes().volumeContaining(folder);
    const SourceReference reference = SourceReference::describe(volume, folder);
    LibraryRoot root;
    root.id = makeUUID();
    root.path = standardizedPath(folder);
    root.name = std::filesystem::path(root.path).filename().string();
    root.sourceType = reference.kind;
    root.sourceIdentity = reference.identity;
    root.remountURL = reference.remountURL;
    root.volumeRelativePath = reference.subfolder;
    if (withBookmark)
        root.bookmark = Bookmark{root.path, reference.identity, volume ? volume->path : "/", reference.subfolder, "0:0"}
                            .bytes();
    return root;
}

} // namespace quorv::test
