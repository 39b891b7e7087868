// The CLIP text tower: a causal transformer that turns a row of token ids into an embedding
// (not yet of unit length). Weights are loaded once and only read afterwards.
#pragma once

#include "QuorvCore/Search/CLIPWeights.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quorv {

class TextTower {
public:
    // Loads and checks every tensor of the file, then releases its mapping. Throws ModelError.
    explicit TextTower(const std::filesystem::path& file);

    int contextLength() const { return weights_.contextLength; }
    int embeddingWidth() const { return weights_.projection.outputs(); }

    // ids: at most contextLength() token ids. The output is taken at the first position
    // holding the highest id (the end id). Throws ModelError::invalidInput for too many ids
    // or an id outside the vocabulary. Safe to call from several threads at once.
    std::vector<float> embed(std::span<const std::int32_t> ids) const;

private:
    TextWeights weights_;
};

} // namespace quorv
