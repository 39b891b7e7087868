// The folded search text stored beside a clip's metadata: each field's label and value,
// joined with spaces and folded like quorv_fold, so searches match without regard to case or
// diacritics. Sections, duration, size, codec and capture time are left out.
#pragma once

#include "QuorvCore/Records/MediaMetadata.h"

#include <string>

namespace quorv {

std::string metadataSearchText(const MediaMetadata& metadata);

} // namespace quorv
