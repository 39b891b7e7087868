#include "App/Model/CodecList.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace quorv {

std::vector<std::string> codecList(const ClipList& clips)
{
    // A library holds few codecs: hash the clips' names once, sort only the distinct ones.
    std::unordered_set<std::string_view> distinct;
    for (const Clip& clip : clips)
        if (!clip.codec.empty())
            distinct.insert(clip.codec);
    std::vector<std::string> names(distinct.begin(), distinct.end());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorv
