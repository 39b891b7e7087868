// Snapshot clips changed for a test. A snapshot's clip records are shared with its copies (the
// model's own among them), so a test changes clips by making new records.
#pragma once

#include "QuorvCore/Records/ClipList.h"

#include <functional>

namespace quorv::test {

// New records of the clips, each changed by `edit`, those it returns false for left out; the
// records of `clips` stay as they were.
ClipList editedClips(const ClipList& clips, const std::function<bool(Clip&)>& edit);

} // namespace quorv::test
