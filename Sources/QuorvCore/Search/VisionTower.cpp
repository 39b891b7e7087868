/*
 * Turns square three-plane images into one projected vector each. The batch overload does the
 * work: it cuts the images into patches, embeds them, puts a class row in front, adds positions,
 * runs the encoder, and projects the class rows. The single-image overload passes its input on as
 * a batch of one. Weights are set at construction and only read afterwards, and the buffers belong
 * to the call.
 */
#include "QuorvCore/Search/VisionTower.h"

#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/SafetensorsFile.h"
#include "QuorvCore/Search/TensorOps.h"
#include "QuorvCore/Search/TransformerEncoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace quorv {

// As the mapping ends with this initialiser, weights_ has to own its data.
VisionTower::VisionTower(const std::filesystem::path& file)
    : weights_(loadVisionWeights(SafetensorsFile(file)))
{
}

std::vector<float> VisionTower::embed(std::span<const float> pixels) const
{
    // The one-element span views the parameter itself, so no pixels are copied. One image yields
    // exactly one vector, which makes front() valid, and the move takes its storage from the
    // temporary result.
    return std::move(embed(std::span<const std::span<const float>>(&pixels, 1)).front());
}

std::vector<std::vector<float>> VisionTower::embed(std::span<const std::span<const float>> images) const
{
    const int size = weights_.imageSize;
    const int patch = weights_.patchSize;
    // A size of 224 with patch 32 gives a grid of 7, 49 patches and 50 tokens. The division
    // truncates, so pixels beyond the last whole patch at the right and bottom would not be read.
    const int grid = size / patch;
    const int patches = grid * grid;
    const int tokens = patches + 1;
    const int width = weights_.encoder.width;
    const int count = static_cast<int>(images.size());
    const auto plane = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    const auto sequenceCells = static_cast<std::size_t>(tokens) * static_cast<std::size_t>(width);
    // All sizes are checked before any work starts, because the copy loops below index the pixels
    // without further bounds checks, and one wrong image fails the whole batch.
    for (const std::span<const float> pixels : images)
        if (pixels.size() != 3 * plane)
            throw ModelError(ModelError::Code::invalidInput,
                             fmt::format("The image model takes 3 x {0} x {0} values, got {1}.", size, pixels.size()));
    // Leaves before the kernels are called with zero rows.
    if (count == 0)
        return {};

    // patch embedding of every image in one product: each patch flattened as (channel, row,
    // column), like the kernel
    const int patchValues = 3 * patch * patch;
    std::vector<float> flattened(static_cast<std::size_t>(count) * static_cast<std::size_t>(patches)
                                 * static_cast<std::size_t>(patchValues));
    float* target = flattened.data();
    for (const std::span<const float> pixels : images)
        for (int patchRow = 0; patchRow < grid; ++patchRow)
            for (int patchColumn = 0; patchColumn < grid; ++patchColumn)
                for (int channel = 0; channel < 3; ++channel)
                    for (int row = 0; row < patch; ++row) {
                        // Skips whole planes, then whole pixel rows, then columns. With size 224
                        // and patch 32, channel 1, patch row 2, row 3 and patch column 4 start at
                        // 50176 + 67 * 224 + 128 = 65312.
                        const float* source = pixels.data() + channel * plane
                                              + static_cast<std::size_t>(patchRow * patch + row) * size
                                              + static_cast<std::size_t>(patchColumn * patch);
                        // copy_n returns the end of what it wrote, so target advances through
                        // flattened without gaps and the loop nesting alone fixes the layout.
                        target = std::copy_n(source, patch, target);
                    }
    std::vector<float> embedded(static_cast<std::size_t>(count) * static_cast<std::size_t>(patches)
                                * static_cast<std::size_t>(width));
    weights_.patchEmbedding.apply(flattened.data(), count * patches, embedded.data());

    // per image the class token, then its patches, plus positions
    std::vector<float> x(static_cast<std::size_t>(count) * sequenceCells);
    for (int image = 0; image < count; ++image) {
        float* sequence = x.data() + static_cast<std::size_t>(image) * sequenceCells;
        std::copy(weights_.classEmbedding.begin(), weights_.classEmbedding.end(), sequence);
        // The class row exists only in x, so the two buffers have different strides: image i's
        // patches start at i * patchCells in embedded, but at i * sequenceCells + width in x.
        const auto patchCells = sequenceCells - static_cast<std::size_t>(width);
        std::copy_n(embedded.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image) * patchCells),
                    patchCells, sequence + width);
        for (std::size_t i = 0; i < sequenceCells; ++i)
            sequence[i] += weights_.positionEmbedding[i];
    }

    // pre-norm
    ops::layerNorm(x.data(), count * tokens, width, weights_.preNorm, x.data());

    // residual attention blocks
    runTransformer(weights_.encoder, x.data(), count, tokens, false);

    // post-norm of each class token, projection
    std::vector<float> pooled(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
    // Only row 0 of each sequence, the class token, is carried on. The patch rows have served
    // their purpose through attention and are dropped.
    for (int image = 0; image < count; ++image)
        ops::layerNorm(x.data() + static_cast<std::size_t>(image) * sequenceCells, 1, width, weights_.postNorm,
                       pooled.data() + static_cast<std::size_t>(image) * static_cast<std::size_t>(width));
    const int outputs = weights_.projection.outputs();
    std::vector<float> projected(static_cast<std::size_t>(count) * static_cast<std::size_t>(outputs));
    weights_.projection.apply(pooled.data(), count, projected.data());
    std::vector<std::vector<float>> embeddings;
    for (int image = 0; image < count; ++image) {
        const auto first = projected.begin() + static_cast<std::ptrdiff_t>(image) * outputs;
        embeddings.emplace_back(first, first + outputs);
    }
    return embeddings;
}

} // namespace quorv
