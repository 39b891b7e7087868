/*
 * Builds and edits the list by wrapping each clip in its own shared constant record, so copies of
 * a list stay valid when one of them changes.
 */
#include "QuorvCore/Records/ClipList.h"

#include <algorithm>
#include <utility>

namespace quorv {

ClipList::ClipList(std::initializer_list<Clip> clips)
{
    records_.reserve(clips.size());
    for (const Clip& clip : clips)
        records_.push_back(std::make_shared<const Clip>(clip));
}

ClipList::ClipList(std::vector<Clip> clips)
{
    records_.reserve(clips.size());
    // Moves the strings out of the by-value argument; an initializer list's elements are const and
    // have to be copied.
    for (Clip& clip : clips)
        records_.push_back(std::make_shared<const Clip>(std::move(clip)));
}

void ClipList::push_back(Clip clip)
{
    records_.push_back(std::make_shared<const Clip>(std::move(clip)));
}

void ClipList::replace(std::size_t index, Clip clip)
{
    // An index out of range throws and leaves the list as it was.
    records_.at(index) = std::make_shared<const Clip>(std::move(clip));
}

bool operator==(const ClipList& left, const ClipList& right)
{
    // Comparing pointers first spares the field-by-field comparison for shared records; lists of
    // different length are unequal.
    return std::equal(left.records_.begin(), left.records_.end(), right.records_.begin(), right.records_.end(),
                      [](const ClipList::Record& a, const ClipList::Record& b) { return a == b || *a == *b; });
}

} // namespace quorv
