// What a shotlist card and the editor say about a shotlist's entries: the entries that have a
// clip are counted, and the length adds up every entry, open spaces included.
#pragma once

#include "QuorvCore/Records/ShotEntry.h"

#include <QString>

#include <vector>

namespace quorv {

// "<count> shots · <timecode of the total>" (no singular form).
QString shotlistSummary(const std::vector<ShotEntry>& shots);

} // namespace quorv
