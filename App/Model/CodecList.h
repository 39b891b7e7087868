// The codec picker's names: the distinct non-empty codecs of the clips in code-point order.
// UTF-8 bytes sort in code-point order (UTF-16 units do not above U+FFFF), so the names are
// sorted as std::string, case-sensitive ("H.264" before "HEVC" before "ProRes" before "h264").
#pragma once

#include "QuorvCore/Records/ClipList.h"

#include <string>
#include <vector>

namespace quorv {

std::vector<std::string> codecList(const ClipList& clips);

} // namespace quorv
