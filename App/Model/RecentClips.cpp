#include "App/Model/RecentClips.h"

#include "QuorvCore/Support/Unicode.h"

#include <algorithm>
#include <string>

namespace quorv {

namespace {

struct Candidate {
    std::size_t index;
    // Filled when a tie on `added` first needs it.
    std::string name;
};

class RecentOrder {
public:
    explicit RecentOrder(const ClipList& clips) : clips_(clips) {}

    // Whether the clip at `index` comes before the candidate (which is later in the library).
    bool precedes(std::size_t index, std::string& name, Candidate& candidate) const
    {
        const Clip& clip = clips_[index];
        const Clip& other = clips_[candidate.index];
        if (clip.added != other.added)
            return clip.added > other.added;
        if (name.empty())
            name = toNFC(clip.name());
        if (candidate.name.empty())
            candidate.name = toNFC(other.name());
        // std::string compares bytes, which for UTF-8 is code-point order.
        return name < candidate.name;
    }

private:
    const ClipList& clips_;
};

} // namespace

std::vector<Clip> selectRecentClips(const ClipList& clips, std::size_t count)
{
    if (count == 0)
        return {};
    const RecentOrder order(clips);
    std::vector<Candidate> best;
    best.reserve(count + 1);
    for (std::size_t index = 0; index < clips.size(); ++index) {
        std::string name;
        if (best.size() == count && !order.precedes(index, name, best.back()))
            continue;
        // Later clips never precede an equal one: ties keep library order.
        auto place = best.begin();
        while (place != best.end() && !order.precedes(index, name, *place))
            ++place;
        best.insert(place, Candidate{index, std::move(name)});
        if (best.size() > count)
            best.pop_back();
    }
    std::vector<Clip> recent;
    recent.reserve(best.size());
    for (const Candidate& candidate : best)
        recent.push_back(clips[candidate.index]);
    return recent;
}

} // namespace quorv
