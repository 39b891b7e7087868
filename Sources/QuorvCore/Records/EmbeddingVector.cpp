// Blob encoding and scoring of embeddings. The score loop stays scalar on purpose: a
// reordered (vectorised) sum or a fused multiply-add would round differently and could
// change which still wins or how equal scores tie.
#include "QuorvCore/Records/EmbeddingVector.h"

#include "QuorvCore/Support/CodingError.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace quorv {

void requireValidEmbedding(std::span<const float> vector)
{
    if (vector.size() != kEmbeddingDimensions)
        throw CodingError(CodingError::Code::invalidValue, "vector");
    for (float value : vector)
        if (!std::isfinite(value))
            throw CodingError(CodingError::Code::invalidValue, "vector");
}

std::vector<std::uint8_t> encodeEmbedding(std::span<const float> vector)
{
    requireValidEmbedding(vector);
    std::vector<std::uint8_t> blob(kEmbeddingBlobSize);
    for (std::size_t i = 0; i < kEmbeddingDimensions; ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(vector[i]);
        for (std::size_t byte = 0; byte < 4; ++byte)
            blob[4 * i + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
    }
    return blob;
}

namespace {

void decodeEmbedding(std::span<const std::uint8_t, kEmbeddingBlobSize> blob, float* values)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(values, blob.data(), kEmbeddingBlobSize);
    } else {
        for (std::size_t i = 0; i < kEmbeddingDimensions; ++i) {
            std::uint32_t bits = 0;
            for (std::size_t byte = 0; byte < 4; ++byte)
                bits |= static_cast<std::uint32_t>(blob[4 * i + byte]) << (8 * byte);
            values[i] = std::bit_cast<float>(bits);
        }
    }
}

} // namespace

float embeddingSimilarity(std::span<const std::uint8_t, kEmbeddingBlobSize> blob,
                          std::span<const float, kEmbeddingDimensions> query)
{
    float values[kEmbeddingDimensions];
    decodeEmbedding(blob, values);
    float sum = 0;
    for (std::size_t i = 0; i < kEmbeddingDimensions; ++i) {
        sum += values[i] * query[i];
    }
    return sum;
}

} // namespace quorv
