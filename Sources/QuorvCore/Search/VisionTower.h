// The CLIP image tower: a ViT that turns one normalised RGB image into an embedding
// (not yet of unit length). Weights are loaded once and only read afterwards.
#pragma once

#include "QuorvCore/Search/CLIPWeights.h"

#include <filesystem>
#include <span>
#include <vector>

namespace quorv {

class VisionTower {
public:
    // Loads and checks every tensor of the file, then releases its mapping. Throws ModelError.
    explicit VisionTower(const std::filesystem::path& file);

    // Side length of the square input image in pixels.
    int imageSize() const { return weights_.imageSize; }
    int embeddingWidth() const { return weights_.projection.outputs(); }

    // pixels: 3 planes (red, green, blue) of imageSize x imageSize values, rows top to
    // bottom. Returns embeddingWidth() values. Throws ModelError::invalidInput on a wrong
    // input size. Safe to call from several threads at once.
    std::vector<float> embed(std::span<const float> pixels) const;
    // The embeddings of several images in one pass, in their order; each is the one embed()
    // gives that image alone, up to rounding. Cheaper per image than one at a time: each
    // weight matrix is read once for the whole batch. Throws like embed() when any input
    // has the wrong size.
    std::vector<std::vector<float>> embed(std::span<const std::span<const float>> images) const;

private:
    VisionWeights weights_;
};

} // namespace quorv
