/*
 * Builds everything derived from a library snapshot in one constructor and afterwards only reads
 * it. The snapshot moves into a Data block, the counts, lists and id indexes are filled from
 * there, and the block is then shared as const. Lookups go from an id to a position and from there
 * to the element. The references and pointers handed out point into that block, so they last only
 * as long as some copy of the object holds it.
 */
#include "App/Model/AppliedSnapshot.h"

#include "App/Model/BackgroundRelease.h"
#include "App/Model/CodecList.h"
#include "App/Model/RecentClips.h"

#include <unordered_map>

namespace quorv {

struct AppliedSnapshot::Data {
    LibrarySnapshot snapshot;
    Counts counts;
    std::vector<Clip> recentClips;
    std::vector<std::string> codecs;
    std::unordered_map<std::string, std::int64_t> clipsPerRoot;
    // Positions in snapshot.clips / .roots / .directories; the first of equal ids wins.
    std::unordered_map<std::string, std::size_t> clips;
    std::unordered_map<std::string, std::size_t> roots;
    std::unordered_map<std::string, std::size_t> directories;
};

AppliedSnapshot::AppliedSnapshot() : AppliedSnapshot(LibrarySnapshot{}) {}

AppliedSnapshot::AppliedSnapshot(LibrarySnapshot snapshot)
{
    auto data = std::make_unique<Data>();
    data->snapshot = std::move(snapshot);
    // Everything below reads the moved snapshot through this reference, since the parameter has
    // been moved from.
    const LibrarySnapshot& s = data->snapshot;
    // Filled by position, so the order must match the fields of Counts; favorites is left at 0 and
    // counted in the loop below.
    data->counts = {s.ready(), s.failures(), s.unavailable(), s.pending(), s.inventoryCount()};
    data->recentClips = selectRecentClips(s.clips);
    data->codecs = codecList(s.clips);
    data->clips.reserve(s.clips.size());
    for (std::size_t i = 0; i < s.clips.size(); ++i) {
        const Clip& clip = s.clips[i];
        // Duplicates differ here: with one id at positions 4 and 9, the lookup finds 4, while the
        // root and favorite counts include both.
        data->clips.try_emplace(clip.id, i);
        ++data->clipsPerRoot[clip.rootID];
        if (clip.favorite)
            ++data->counts.favorites;
    }
    for (std::size_t i = 0; i < s.roots.size(); ++i)
        data->roots.try_emplace(s.roots[i].id, i);
    for (std::size_t i = 0; i < s.directories.size(); ++i)
        data->directories.try_emplace(s.directories[i].id, i);
    // From here on the data is const, so copies can share it without a lock.
    data_ = std::shared_ptr<const Data>(data.release(), BackgroundDelete{});
}

const LibrarySnapshot& AppliedSnapshot::snapshot() const
{
    return data_->snapshot;
}

const AppliedSnapshot::Counts& AppliedSnapshot::counts() const
{
    return data_->counts;
}

const std::vector<Clip>& AppliedSnapshot::recentClips() const
{
    return data_->recentClips;
}

const std::vector<std::string>& AppliedSnapshot::codecs() const
{
    return data_->codecs;
}

std::int64_t AppliedSnapshot::clipCount(const std::string& rootID) const
{
    const auto found = data_->clipsPerRoot.find(rootID);
    return found == data_->clipsPerRoot.end() ? 0 : found->second;
}

const Clip* AppliedSnapshot::clip(const std::string& id) const
{
    const auto found = data_->clips.find(id);
    return found == data_->clips.end() ? nullptr : &data_->snapshot.clips[found->second];
}

const LibraryRoot* AppliedSnapshot::root(const std::string& id) const
{
    const auto found = data_->roots.find(id);
    return found == data_->roots.end() ? nullptr : &data_->snapshot.roots[found->second];
}

const LibraryDirectory* AppliedSnapshot::directory(const std::string& id) const
{
    const auto found = data_->directories.find(id);
    return found == data_->directories.end() ? nullptr : &data_->snapshot.directories[found->second];
}

} // namespace quorv
