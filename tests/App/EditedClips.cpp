/*
 * Copies each clip, lets the edit change the copy, and keeps those it accepts, in order.
 */
#include "EditedClips.h"

#include <utility>

namespace quorv::test {

ClipList editedClips(const ClipList& clips, const std::function<bool(Clip&)>& edit)
{
    ClipList edited;
    for (Clip clip : clips)
        if (edit(clip))
            edited.push_back(std::move(clip));
    return edited;
}

} // namespace quorv::test
