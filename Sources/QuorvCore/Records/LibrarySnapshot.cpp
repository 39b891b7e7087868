/*
 * Derives the library's counts by scanning the clip list afresh, so they follow the list without
 * any stored totals to update. The status words of the four status counts do not overlap, so no
 * clip is counted twice among them.
 */
#include "QuorvCore/Records/LibrarySnapshot.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quorv {

namespace {

std::int64_t countStatus(const ClipList& clips, std::initializer_list<std::string_view> statuses)
{
    // Matching is exact and case-sensitive; a clip with another status word appears only in
    // inventoryCount.
    return std::count_if(clips.begin(), clips.end(), [&](const Clip& clip) {
        return std::find(statuses.begin(), statuses.end(), clip.status) != statuses.end();
    });
}

} // namespace

std::int64_t LibrarySnapshot::ready() const { return countStatus(clips, {"ready"}); }
std::int64_t LibrarySnapshot::failures() const { return countStatus(clips, {"failed"}); }
std::int64_t LibrarySnapshot::unavailable() const { return countStatus(clips, {"missing"}); }
std::int64_t LibrarySnapshot::pending() const { return countStatus(clips, {"pending", "running"}); }
std::int64_t LibrarySnapshot::inventoryCount() const { return static_cast<std::int64_t>(clips.size()); }

} // namespace quorv
