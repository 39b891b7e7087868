/*
 * Builds the weight structures of both towers from a safetensors file, letting a few tensors fix
 * the sizes and demanding those sizes of the rest. The width comes first, from the class embedding
 * for images and the token table for text. transformer() then counts the layers and takes the MLP
 * width from layer 0, and the small helpers pass these sizes on as the expected shape of each
 * tensor they read. Checks made here report through failWith(), so a load returns a complete
 * structure or throws.
 */
#include "QuorvCore/Search/CLIPWeights.h"

#include "QuorvCore/Search/CLIPTensorNames.h"
#include "QuorvCore/Search/HalfFloat.h"
#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/SafetensorsFile.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorv {

namespace names = clipnames;

namespace {

// [[noreturn]] lets callers carry on after a failed check without an else branch or a dummy return
// value.
[[noreturn]] void failWith(const SafetensorsFile& file, ModelError::Code code, const std::string& detail)
{
    throw ModelError(code, fmt::format("{}: {}", file.path().filename().string(), detail));
}

// Extent `axis` of a tensor that must have `rank` dimensions, each at least 1.
int extent(const SafetensorsFile& file, std::string_view name, std::size_t rank, std::size_t axis)
{
    const auto& shape = file.shape(name);
    if (shape.size() != rank)
        failWith(file, ModelError::Code::wrongTensor,
                 fmt::format("tensor {}: got shape [{}], expected {} dimensions", name, fmt::join(shape, ", "), rank));
    // Only the requested axis is checked; the others are compared when the tensor is read with its
    // full shape. The cap of 16,777,216 makes the cast to int lossless and leaves room for 3 *
    // width in queryKeyValue().
    if (shape[axis] < 1 || shape[axis] > (1 << 24))
        failWith(file, ModelError::Code::wrongTensor,
                 fmt::format("tensor {}: got extent {} in dimension {}", name, shape[axis], axis));
    return static_cast<int>(shape[axis]);
}

int attentionHeads(const SafetensorsFile& file, int width)
{
    const auto text = file.metadata(std::string(names::kHeadsMetadataKey));
    if (!text)
        failWith(file, ModelError::Code::malformed, fmt::format("metadata {} is missing", names::kHeadsMetadataKey));
    int heads = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), heads);
    // The end test refuses trailing characters, as in "12x". heads < 1 must precede the remainder,
    // which would otherwise divide by zero. For width 768, 12 heads pass and 10 fail with
    // remainder 8.
    if (error != std::errc() || end != text->data() + text->size() || heads < 1 || width % heads != 0)
        failWith(file, ModelError::Code::malformed,
                 fmt::format("metadata {} is \"{}\", expected a divisor of the width {}", names::kHeadsMetadataKey,
                             *text, width));
    return heads;
}

LayerNormWeights layerNorm(const SafetensorsFile& file, std::string_view module, int width)
{
    return {file.floats(names::weightOf(module), {width}), file.floats(names::biasOf(module), {width})};
}

PackedLinear linear(const SafetensorsFile& file, std::string_view module, int inputs, int outputs)
{
    // The shape puts outputs first, one row per output, while PackedLinear takes inputs first.
    return {inputs, outputs, file.floats(names::weightOf(module), {outputs, inputs}),
            file.floats(names::biasOf(module), {outputs})};
}

PackedLinear projection(const SafetensorsFile& file, std::string_view name, int inputs)
{
    // The tensor's own first dimension sets the output size, as no earlier tensor fixes the
    // embedding width. The empty last argument means no bias.
    const int outputs = extent(file, name, 2, 0);
    return {inputs, outputs, file.floats(name, {outputs, inputs}), {}};
}

// self_attn.q_proj, k_proj and v_proj stacked into one [3 x width, width] map.
PackedLinear queryKeyValue(const SafetensorsFile& file, std::string_view layers, int index, int width)
{
    std::vector<float> weight;
    std::vector<float> bias;
    for (const std::string_view part : {names::kQueryProjection, names::kKeyProjection, names::kValueProjection}) {
        const std::string module = names::layerModule(layers, index, part);
        const std::vector<float> partWeight = file.floats(names::weightOf(module), {width, width});
        const std::vector<float> partBias = file.floats(names::biasOf(module), {width});
        // A weight holds one row per output, so appending whole matrices stacks their outputs. At
        // width 768 the query is outputs 0 to 767, the key 768 to 1535 and the value 1536 to 2303;
        // changing the order of the parts would swap these roles.
        weight.insert(weight.end(), partWeight.begin(), partWeight.end());
        bias.insert(bias.end(), partBias.begin(), partBias.end());
    }
    return {width, 3 * width, weight, bias};
}

TransformerWeights transformer(const SafetensorsFile& file, std::string_view layers, int width)
{
    TransformerWeights encoder;
    encoder.width = width;
    encoder.heads = attentionHeads(file, width);
    const auto module = [&](int index, std::string_view part) { return names::layerModule(layers, index, part); };

    int count = 0;
    // The file does not have to state its depth: indices are probed from 0 and the first gap ends
    // the count, so layers 0, 1 and 3 count as two.
    while (file.contains(names::weightOf(module(count, names::kLayerNorm1))))
        ++count;
    // A wrong prefix or a foreign file would otherwise yield an encoder without layers.
    if (count == 0)
        failWith(file, ModelError::Code::missingTensor,
                 fmt::format("tensor {} is missing", names::weightOf(module(0, names::kLayerNorm1))));
    // Layer 0 decides for all layers; a later one with another MLP width does not fit the shape
    // expected of it.
    const int hidden = extent(file, names::weightOf(module(0, names::kMLPInput)), 2, 0);

    for (int index = 0; index < count; ++index) {
        EncoderLayerWeights layer;
        layer.attentionNorm = layerNorm(file, module(index, names::kLayerNorm1), width);
        layer.queryKeyValue = queryKeyValue(file, layers, index, width);
        layer.attentionOutput = linear(file, module(index, names::kOutputProjection), width, width);
        layer.mlpNorm = layerNorm(file, module(index, names::kLayerNorm2), width);
        layer.mlpInput = linear(file, module(index, names::kMLPInput), width, hidden);
        layer.mlpOutput = linear(file, module(index, names::kMLPOutput), hidden, width);
        encoder.layers.push_back(std::move(layer));
    }
    return encoder;
}

} // namespace

void TokenEmbeddingTable::gather(int id, float* out) const
{
    // Multiplied as size_t, because two extents near their limit overflow an int. Row 3 at width
    // 512 starts at value 1536.
    const std::size_t first = static_cast<std::size_t>(id) * static_cast<std::size_t>(width);
    // Whichever vector is filled tells the precision. Half values are widened here, one row at a
    // time.
    if (!floatRows.empty()) {
        std::copy_n(floatRows.begin() + static_cast<std::ptrdiff_t>(first), width, out);
        return;
    }
    for (int i = 0; i < width; ++i)
        out[i] = halfToFloat(halfRows[first + static_cast<std::size_t>(i)]);
}

VisionWeights loadVisionWeights(const SafetensorsFile& file)
{
    VisionWeights weights;
    const int width = extent(file, names::kVisionClassEmbedding, 1, 0);
    weights.classEmbedding = file.floats(names::kVisionClassEmbedding, {width});

    // Axis 2 is the patch height; asking for {width, 3, patch, patch} below then refuses patches
    // that are not square.
    weights.patchSize = extent(file, names::kVisionPatchEmbedding, 4, 2);
    const int patch = weights.patchSize;
    // Each output is a weighted sum over one flattened patch, so a patch size of 32 gives 3 * 32 *
    // 32 = 3072 inputs.
    weights.patchEmbedding = PackedLinear(3 * patch * patch, width,
                                          file.floats(names::kVisionPatchEmbedding, {width, 3, patch, patch}), {});

    const int positions = extent(file, names::kVisionPositionEmbedding, 2, 0);
    // One position belongs to the class embedding, the rest form a square grid. 50 positions give
    // a grid of 7, and with patches of 32 an image size of 224. 51 positions also round to 7 but
    // fail, as 7 * 7 + 1 is 50; a single position gives grid 0 and fails too.
    const int grid = static_cast<int>(std::lround(std::sqrt(static_cast<double>(positions - 1))));
    if (grid < 1 || grid * grid + 1 != positions)
        failWith(file, ModelError::Code::wrongTensor,
                 fmt::format("tensor {}: got {} positions, expected a square number of patches plus one",
                             names::kVisionPositionEmbedding, positions));
    weights.imageSize = grid * patch;
    weights.positionEmbedding = file.floats(names::kVisionPositionEmbedding, {positions, width});

    weights.preNorm = layerNorm(file, names::kVisionPreNorm, width);
    weights.encoder = transformer(file, names::kVisionLayers, width);
    weights.postNorm = layerNorm(file, names::kVisionPostNorm, width);
    weights.projection = projection(file, names::kVisionProjection, width);
    return weights;
}

TextWeights loadTextWeights(const SafetensorsFile& file)
{
    TextWeights weights;
    auto& table = weights.tokenEmbedding;
    table.rows = extent(file, names::kTextTokenEmbedding, 2, 0);
    table.width = extent(file, names::kTextTokenEmbedding, 2, 1);
    const int width = table.width;
    // Fills exactly one of the two vectors. Both extents are at least 1, so gather() can rely on
    // the filled one not being empty.
    if (file.dtype(names::kTextTokenEmbedding) == "F16")
        table.halfRows = file.halves(names::kTextTokenEmbedding, {table.rows, width});
    else
        table.floatRows = file.floats(names::kTextTokenEmbedding, {table.rows, width});

    // The file sets the context length; the width must match the token table, as each position has
    // one row of that width.
    weights.contextLength = extent(file, names::kTextPositionEmbedding, 2, 0);
    weights.positionEmbedding = file.floats(names::kTextPositionEmbedding, {weights.contextLength, width});
    weights.encoder = transformer(file, names::kTextLayers, width);
    weights.finalNorm = layerNorm(file, names::kTextFinalNorm, width);
    weights.projection = projection(file, names::kTextProjection, width);
    return weights;
}

} // namespace quorv
