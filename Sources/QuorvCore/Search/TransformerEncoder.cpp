/*
 * Applies the encoder's layers in order, updating x in place. Each layer normalises x into
 * scratch, runs attention and adds the result back, then does the same with the MLP, whose norm
 * already sees the attention's contribution. The scratch buffers are allocated once per call and
 * reused by all layers.
 */
#include "QuorvCore/Search/TransformerEncoder.h"

#include "QuorvCore/Search/CLIPWeights.h"
#include "QuorvCore/Search/TensorOps.h"

#include <cmath>
#include <vector>

namespace quorv {

void runTransformer(const TransformerWeights& weights, float* x, int sequences, int tokens, bool causal)
{
    const int width = weights.width;
    // The width must be a multiple of the head count; otherwise the division truncates and the
    // last columns of context are never written by any head.
    const int headWidth = width / weights.heads;
    const int rows = sequences * tokens;
    // Keeps the size of the dot products from growing with the head width, which would push
    // softmax towards a single column. A head width of 64 gives 1/8.
    const float scale = 1.0f / std::sqrt(static_cast<float>(headWidth));
    const auto cells = [rows](int columns) { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns); };

    std::vector<float> normed(cells(width));
    // Each row holds width query values, then width key values, then width value values, hence the
    // stride of 3 * width below.
    std::vector<float> queryKeyValue(cells(3 * width));
    std::vector<float> scores(static_cast<std::size_t>(tokens) * static_cast<std::size_t>(tokens));
    std::vector<float> context(cells(width));
    std::vector<float> hidden;

    for (const EncoderLayerWeights& layer : weights.layers) {
        // pre-norm
        ops::layerNorm(x, rows, width, layer.attentionNorm, normed.data());

        // self-attention, per sequence one head at a time over column slices of the stacked
        // projection
        layer.queryKeyValue.apply(normed.data(), rows, queryKeyValue.data());
        for (int sequence = 0; sequence < sequences; ++sequence) {
            const std::size_t firstRow = static_cast<std::size_t>(sequence) * static_cast<std::size_t>(tokens);
            for (int head = 0; head < weights.heads; ++head) {
                // With width 512 and 8 heads, head 2 has its query at column 128, its key at 640
                // and its value at 1152 of the same row.
                const float* query = queryKeyValue.data() + firstRow * 3 * width + head * headWidth;
                const float* key = query + width;
                const float* value = query + 2 * width;
                ops::productWithTransposed(query, 3 * width, key, 3 * width, tokens, tokens, headWidth, scale,
                                           scores.data(), tokens);
                ops::softmaxRows(scores.data(), tokens, tokens, tokens, causal);
                ops::product(scores.data(), tokens, value, 3 * width, tokens, headWidth, tokens,
                             context.data() + firstRow * width + head * headWidth, width);
            }
        }
        // Adding onto x forms the residual connection, so x must still hold the layer's input
        // here; that is why the norm writes to a separate buffer.
        layer.attentionOutput.apply(context.data(), rows, x, PackedLinear::Epilogue::addToOut);

        // MLP
        ops::layerNorm(x, rows, width, layer.mlpNorm, normed.data());
        hidden.resize(cells(layer.mlpInput.outputs()));
        layer.mlpInput.apply(normed.data(), rows, hidden.data(), PackedLinear::Epilogue::quickGELU);
        layer.mlpOutput.apply(hidden.data(), rows, x, PackedLinear::Epilogue::addToOut);
    }
}

} // namespace quorv
