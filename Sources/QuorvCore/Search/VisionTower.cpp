#include "QuorvCore/Search/VisionTower.h"

#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/SafetensorsFile.h"
#include "QuorvCore/Search/TensorOps.h"
#include "QuorvCore/Search/TransformerEncoder.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorv {

VisionTower::VisionTower(const std::filesystem::path& file)
    : weights_(loadVisionWeights(SafetensorsFile(file)))
{
}

std::vector<float> VisionTower::embed(std::span<const float> pixels) const
{
    const int size = weights_.imageSize;
    const int patch = weights_.patchSize;
    const int grid = size / patch;
    const int patches = grid * grid;
    const int tokens = patches + 1;
    const int width = weights_.encoder.width;
    const auto plane = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (pixels.size() != 3 * plane)
        throw ModelError(ModelError::Code::invalidInput,
                         fmt::format("The image model takes 3 x {0} x {0} values, got {1}.", size, pixels.size()));

    // patch embedding: each patch flattened as (channel, row, column), like the kernel
    const int patchValues = 3 * patch * patch;
    std::vector<float> flattened(static_cast<std::size_t>(patches) * static_cast<std::size_t>(patchValues));
    float* target = flattened.data();
    for (int patchRow = 0; patchRow < grid; ++patchRow)
        for (int patchColumn = 0; patchColumn < grid; ++patchColumn)
            for (int channel = 0; channel < 3; ++channel)
                for (int row = 0; row < patch; ++row) {
                    const float* source = pixels.data() + channel * plane
                                          + static_cast<std::size_t>(patchRow * patch + row) * size
                                          + static_cast<std::size_t>(patchColumn * patch);
                    target = std::copy_n(source, patch, target);
                }
    std::vector<float> x(static_cast<std::size_t>(tokens) * static_cast<std::size_t>(width));
    weights_.patchEmbedding.apply(flattened.data(), patches, x.data() + width);

    // class token, then positions
    std::copy(weights_.classEmbedding.begin(), weights_.classEmbedding.end(), x.begin());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += weights_.positionEmbedding[i];

    // pre-norm
    ops::layerNorm(x.data(), tokens, width, weights_.preNorm, x.data());

    // residual attention blocks
    runTransformer(weights_.encoder, x.data(), tokens, false);

    // post-norm of the class token, projection
    std::vector<float> pooled(static_cast<std::size_t>(width));
    ops::layerNorm(x.data(), 1, width, weights_.postNorm, pooled.data());
    std::vector<float> embedding(static_cast<std::size_t>(weights_.projection.outputs()));
    weights_.projection.apply(pooled.data(), 1, embedding.data());
    return embedding;
}

} // namespace quorv
