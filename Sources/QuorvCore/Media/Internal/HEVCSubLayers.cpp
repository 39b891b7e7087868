#include "QuorvCore/Media/Internal/HEVCSubLayers.h"

#include <algorithm>
#include <span>

namespace quorv::media {

namespace {

constexpr int kVideoParameterSet = 32;
constexpr int kSequenceParameterSet = 33;

// Both counts sit within the first bytes after the two-byte unit header, where no
// emulation-prevention byte can occur (the header's second byte is never zero).
std::optional<int> declaredSubLayers(std::span<const std::uint8_t> unit)
{
    if (unit.size() < 4)
        return std::nullopt;
    switch ((unit[0] >> 1) & 0x3f) {
    case kVideoParameterSet:
        // vps_video_parameter_set_id(4) base_layer_internal(1) base_layer_available(1)
        // max_layers_minus1(6) max_sub_layers_minus1(3)
        return ((unit[3] >> 1) & 7) + 1;
    case kSequenceParameterSet:
        // sps_video_parameter_set_id(4) max_sub_layers_minus1(3)
        return ((unit[2] >> 1) & 7) + 1;
    default:
        return std::nullopt;
    }
}

void take(std::optional<int>& largest, std::span<const std::uint8_t> unit)
{
    if (const auto count = declaredSubLayers(unit))
        largest = std::max(largest.value_or(0), *count);
}

// 'hvcC': 22 bytes of profile and format fields, the array count, then per array one byte
// with the unit type, a 16-bit unit count and each unit behind its 16-bit length.
std::optional<int> fromConfigurationRecord(std::span<const std::uint8_t> record)
{
    std::optional<int> largest;
    if (record.size() < 23)
        return largest;
    const int arrays = record[22];
    std::size_t position = 23;
    for (int array = 0; array < arrays && position + 3 <= record.size(); ++array) {
        const int units = record[position + 1] << 8 | record[position + 2];
        position += 3;
        for (int unit = 0; unit < units && position + 2 <= record.size(); ++unit) {
            const std::size_t length = static_cast<std::size_t>(record[position] << 8 | record[position + 1]);
            position += 2;
            if (length > record.size() - position)
                return largest;
            take(largest, record.subspan(position, length));
            position += length;
        }
    }
    return largest;
}

// Units separated by 00 00 01 start codes; a unit's trailing zero bytes do not matter here.
std::optional<int> fromAnnexB(std::span<const std::uint8_t> bytes)
{
    std::optional<int> largest;
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        if (start)
            take(largest, bytes.subspan(*start, i - *start));
        start = i + 3;
        i += 2;
    }
    if (start && *start < bytes.size())
        take(largest, bytes.subspan(*start));
    return largest;
}

} // namespace

std::optional<int> hevcTemporalSubLayers(const std::uint8_t* extradata, std::size_t size)
{
    if (!extradata || size < 4)
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(extradata, size);
    // FFmpeg's own test: anything but a start code at the front is a configuration record.
    const bool annexB = bytes[0] == 0 && bytes[1] == 0 && bytes[2] <= 1;
    return annexB ? fromAnnexB(bytes) : fromConfigurationRecord(bytes);
}

} // namespace quorv::media
