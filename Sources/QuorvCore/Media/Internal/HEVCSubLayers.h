// How many temporal sub-layers an HEVC stream declares, read from the parameter sets of its
// decoder configuration. A picture that is marked non-reference may still be referred to by
// pictures of a higher sub-layer, so only a single-layer stream may pass over non-reference
// pictures. Internal to Media.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorv::media {

// The largest `max_sub_layers_minus1` + 1 of the video and sequence parameter sets in
// `extradata` (an 'hvcC' record or Annex B units, as FFmpeg keeps them); nothing when it
// holds none that can be read.
std::optional<int> hevcTemporalSubLayers(const std::uint8_t* extradata, std::size_t size);

} // namespace quorv::media
