/*
 * Turns token ids into one projected vector. Token and position embeddings are summed into rows,
 * the encoder updates those rows in place, and a single row is then normalised and projected. The
 * weights are filled at construction and only read by embed, whose working buffers are all local.
 */
#include "QuorvCore/Search/TextTower.h"

#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/SafetensorsFile.h"
#include "QuorvCore/Search/TensorOps.h"
#include "QuorvCore/Search/TransformerEncoder.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorv {

// The file object is a temporary that dies with this initialiser, so weights_ must not keep
// pointers into its mapping.
TextTower::TextTower(const std::filesystem::path& file)
    : weights_(loadTextWeights(SafetensorsFile(file)))
{
}

std::vector<float> TextTower::embed(std::span<const std::int32_t> ids) const
{
    const auto& table = weights_.tokenEmbedding;
    const int width = weights_.encoder.width;
    if (ids.empty() || ids.size() > static_cast<std::size_t>(weights_.contextLength))
        throw ModelError(ModelError::Code::invalidInput,
                         fmt::format("The text model takes 1 to {} token ids, got {}.", weights_.contextLength, ids.size()));

    // The causal mask keeps later positions from changing earlier ones, so nothing after
    // the pooled position needs computing.
    const int pooled = static_cast<int>(std::max_element(ids.begin(), ids.end()) - ids.begin());
    // max_element returns the first of equal maxima: ids {5, 9, 2, 9} give pooled 1 and tokens 2.
    // The ids behind that position are neither looked up nor range-checked.
    const int tokens = pooled + 1;

    // token and position embeddings
    std::vector<float> x(static_cast<std::size_t>(tokens) * static_cast<std::size_t>(width));
    for (int position = 0; position < tokens; ++position) {
        const std::int32_t id = ids[static_cast<std::size_t>(position)];
        // The id selects a table row, so it has to be checked before gather. The position needs no
        // check of its own, because the length test above already bounds it.
        if (id < 0 || id >= table.rows)
            throw ModelError(ModelError::Code::invalidInput,
                             fmt::format("Token id {} is outside the text model's {} ids.", id, table.rows));
        float* row = x.data() + static_cast<std::ptrdiff_t>(position) * width;
        table.gather(id, row);
        const float* positionRow = weights_.positionEmbedding.data() + static_cast<std::ptrdiff_t>(position) * width;
        for (int i = 0; i < width; ++i)
            row[i] += positionRow[i];
    }

    // residual attention blocks under the causal mask
    runTransformer(weights_.encoder, x.data(), 1, tokens, true);

    // final norm of the pooled position, projection
    std::vector<float> normed(static_cast<std::size_t>(width));
    ops::layerNorm(x.data() + static_cast<std::ptrdiff_t>(pooled) * width, 1, width, weights_.finalNorm, normed.data());
    std::vector<float> embedding(static_cast<std::size_t>(weights_.projection.outputs()));
    weights_.projection.apply(normed.data(), 1, embedding.data());
    return embedding;
}

} // namespace quorv
