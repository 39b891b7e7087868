// The stored form of a still's embedding: 512 finite single-precision values as a 2,048-byte
// little-endian blob, and the similarity of a stored blob to a query vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorv {

inline constexpr std::size_t kEmbeddingDimensions = 512;
inline constexpr std::size_t kEmbeddingBlobSize = kEmbeddingDimensions * sizeof(float);

// Throws CodingError(invalidValue) unless the vector holds exactly 512 finite values.
void requireValidEmbedding(std::span<const float> vector);

// The blob of a valid vector (checked as above).
std::vector<std::uint8_t> encodeEmbedding(std::span<const float> vector);

// The dot product of a 2,048-byte blob and a 512-value query: the 512 products summed in
// single precision in index order, so every build ranks ties the same way.
float embeddingSimilarity(std::span<const std::uint8_t, kEmbeddingBlobSize> blob,
                          std::span<const float, kEmbeddingDimensions> query);

// How many blobs embeddingSimilarities scores at once.
inline constexpr std::size_t kSimilarityBatch = 16;

// The similarities of up to kSimilarityBatch blobs (each of kEmbeddingBlobSize bytes) to one
// query, equal bit for bit to embeddingSimilarity's: each blob's products are still summed in
// index order, but the blobs go side by side, so no sum waits on the one before it.
void embeddingSimilarities(std::span<const std::uint8_t* const> blobs, std::span<const float, kEmbeddingDimensions> query,
                           std::span<float> scores);

} // namespace quorv
