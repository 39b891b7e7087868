#include "App/Model/AppliedSnapshot.h"

#include <unordered_map>

namespace quorv {

struct AppliedSnapshot::Data {
    LibrarySnapshot snapshot;
    Counts counts;
    // Positions in snapshot.clips / .roots / .directories; the first of equal ids wins.
    std::unordered_map<std::string, std::size_t> clips;
    std::unordered_map<std::string, std::size_t> roots;
    std::unordered_map<std::string, std::size_t> directories;
};

AppliedSnapshot::AppliedSnapshot() : AppliedSnapshot(LibrarySnapshot{}) {}

AppliedSnapshot::AppliedSnapshot(LibrarySnapshot snapshot)
{
    auto data = std::make_shared<Data>();
    data->snapshot = std::move(snapshot);
    const LibrarySnapshot& s = data->snapshot;
    data->counts = {s.ready(), s.failures(), s.unavailable(), s.pending(), s.inventoryCount()};
    data->clips.reserve(s.clips.size());
    for (std::size_t i = 0; i < s.clips.size(); ++i)
        data->clips.try_emplace(s.clips[i].id, i);
    for (std::size_t i = 0; i < s.roots.size(); ++i)
        data->roots.try_emplace(s.roots[i].id, i);
    for (std::size_t i = 0; i < s.directories.size(); ++i)
        data->directories.try_emplace(s.directories[i].id, i);
    data_ = std::move(data);
}

const LibrarySnapshot& AppliedSnapshot::snapshot() const
{
    return data_->snapshot;
}

const AppliedSnapshot::Counts& AppliedSnapshot::counts() const
{
    return data_->counts;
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
