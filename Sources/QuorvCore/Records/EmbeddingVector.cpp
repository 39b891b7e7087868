// Blob encoding and scoring of embeddings. Each score is summed in index order, one product at
// a time: a reordered sum or a fused multiply-add would round differently and could change
// which still wins or how equal scores tie. Vector lanes hold different blobs, never
// different terms of one sum.
#include "QuorvCore/Records/EmbeddingVector.h"

#include "QuorvCore/Support/CodingError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

namespace {

#if defined(__SSE2__)
// Sixteen blobs in four groups of four lanes. Each step loads four values of each blob and
// transposes them, so that a lane's sum takes its blob's products in index order; the four
// groups' sums are independent, which keeps the adder busy.
void similaritiesOfSixteen(const std::uint8_t* const* blobs, const float* query, float* scores)
{
    constexpr std::size_t kGroups = kSimilarityBatch / 4;
    __m128 sums[kGroups];
    for (__m128& sum : sums)
        sum = _mm_setzero_ps();
    const auto load = [](const std::uint8_t* blob, std::size_t at) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(blob) + at);
    };
    for (std::size_t i = 0; i < kEmbeddingDimensions; i += 4) {
        const __m128 q0 = _mm_set1_ps(query[i]);
        const __m128 q1 = _mm_set1_ps(query[i + 1]);
        const __m128 q2 = _mm_set1_ps(query[i + 2]);
        const __m128 q3 = _mm_set1_ps(query[i + 3]);
        for (std::size_t group = 0; group < kGroups; ++group) {
            const std::uint8_t* const* four = blobs + 4 * group;
            __m128 v0 = load(four[0], i);
            __m128 v1 = load(four[1], i);
            __m128 v2 = load(four[2], i);
            __m128 v3 = load(four[3], i);
            _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
            __m128 sum = sums[group];
            sum = _mm_add_ps(sum, _mm_mul_ps(v0, q0));
            sum = _mm_add_ps(sum, _mm_mul_ps(v1, q1));
            sum = _mm_add_ps(sum, _mm_mul_ps(v2, q2));
            sum = _mm_add_ps(sum, _mm_mul_ps(v3, q3));
            sums[group] = sum;
        }
    }
    for (std::size_t group = 0; group < kGroups; ++group)
        _mm_storeu_ps(scores + 4 * group, sums[group]);
}
#endif

} // namespace

void embeddingSimilarities(std::span<const std::uint8_t* const> blobs, std::span<const float, kEmbeddingDimensions> query,
                           std::span<float> scores)
{
    if (blobs.size() > kSimilarityBatch || scores.size() < blobs.size())
        throw CodingError(CodingError::Code::invalidValue, "blobs");
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        if (blobs.empty())
            return;
        // Unused lanes repeat the first blob; their scores are dropped.
        std::array<const std::uint8_t*, kSimilarityBatch> lanes;
        lanes.fill(blobs[0]);
        std::copy(blobs.begin(), blobs.end(), lanes.begin());
        std::array<float, kSimilarityBatch> laneScores;
        similaritiesOfSixteen(lanes.data(), query.data(), laneScores.data());
        std::copy_n(laneScores.begin(), blobs.size(), scores.begin());
        return;
    }
#endif
    for (std::size_t index = 0; index < blobs.size(); ++index)
        scores[index] = embeddingSimilarity(std::span<const std::uint8_t, kEmbeddingBlobSize>(blobs[index], kEmbeddingBlobSize), query);
}

} // namespace quorv
