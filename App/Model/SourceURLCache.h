// The answers of AppModel::sourceURL for the snapshot shown: covers and shot tiles ask on
// every redraw, and each first answer costs a catalogue read. Answers are kept by clip id
// and revision, so asking with an older revision is a different question, and all of them
// are dropped when a snapshot of another generation is applied (every change of a clip's
// accessibility moves the generation). Main thread only.
#pragma once

#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace quorv {

class SourceURLCache {
public:
    // The answer kept for the clip at that revision under that generation, otherwise
    // `compute()`'s, which is then kept.
    template <class Compute>
    std::optional<QUrl> answer(std::int64_t generation, const std::string& clipID, std::int64_t revision,
                               Compute&& compute)
    {
        if (generation != generation_) {
            answers_.clear();
            generation_ = generation;
        }
        Key key{clipID, revision};
        if (const auto found = answers_.find(key); found != answers_.end())
            return found->second;
        return answers_.emplace(std::move(key), std::forward<Compute>(compute)()).first->second;
    }

private:
    using Key = std::pair<std::string, std::int64_t>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept
        {
            return std::hash<std::string>{}(key.first) ^ (std::hash<std::int64_t>{}(key.second) << 1);
        }
    };

    std::int64_t generation_ = -1;
    std::unordered_map<Key, std::optional<QUrl>, KeyHash> answers_;
};

} // namespace quorv
