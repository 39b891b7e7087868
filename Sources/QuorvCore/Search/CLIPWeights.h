// The weights of the two CLIP towers as float32 values, and their loading from safetensors
// files: linear maps packed for the matrix-product kernel, everything else in checkpoint
// layout. Sizes come from the tensor shapes; every tensor is checked against the sizes the
// first ones fix. Loaded once, then shared read-only.
#pragma once

#include "QuorvCore/Search/PackedLinear.h"

#include <cstdint>
#include <vector>

namespace quorv {

class SafetensorsFile;

struct LayerNormWeights {
    std::vector<float> weight;
    std::vector<float> bias;
};

struct EncoderLayerWeights {
    // layer_norm1
    LayerNormWeights attentionNorm;
    // self_attn.q_proj, k_proj and v_proj stacked into one [3 x width, width] map
    PackedLinear queryKeyValue;
    // self_attn.out_proj
    PackedLinear attentionOutput;
    // layer_norm2
    LayerNormWeights mlpNorm;
    // mlp.fc1
    PackedLinear mlpInput;
    // mlp.fc2
    PackedLinear mlpOutput;
};

struct TransformerWeights {
    int width = 0;
    int heads = 0;
    std::vector<EncoderLayerWeights> layers;
};

struct VisionWeights {
    int patchSize = 0;
    int imageSize = 0;
    // vision_model.embeddings.patch_embedding.weight [width, 3, patch, patch], read as a
    // linear map of one flattened (channel, row, column) patch, without bias
    PackedLinear patchEmbedding;
    // vision_model.embeddings.class_embedding [width]
    std::vector<float> classEmbedding;
    // vision_model.embeddings.position_embedding.weight [patches + 1, width]
    std::vector<float> positionEmbedding;
    // vision_model.pre_layrnorm
    LayerNormWeights preNorm;
    // vision_model.encoder.layers.*
    TransformerWeights encoder;
    // vision_model.post_layernorm
    LayerNormWeights postNorm;
    // visual_projection.weight [embedding width, width], without bias
    PackedLinear projection;
};

// Token embedding rows, kept in the file's precision: widening a 49,408-row F16 table
// would double its memory for rows that are mostly never read.
struct TokenEmbeddingTable {
    int rows = 0;
    int width = 0;
    std::vector<float> floatRows;          // filled for F32 files
    std::vector<std::uint16_t> halfRows;   // filled for F16 files

    // Writes row `id` (0 <= id < rows) as float32 into `out` (width values).
    void gather(int id, float* out) const;
};

struct TextWeights {
    int contextLength = 0;
    // text_model.embeddings.token_embedding.weight [vocabulary, width]
    TokenEmbeddingTable tokenEmbedding;
    // text_model.embeddings.position_embedding.weight [context, width]
    std::vector<float> positionEmbedding;
    // text_model.encoder.layers.*
    TransformerWeights encoder;
    // text_model.final_layer_norm
    LayerNormWeights finalNorm;
    // text_projection.weight [embedding width, width], without bias
    PackedLinear projection;
};

// Throw ModelError naming the file and the first tensor that is missing or does not fit.
VisionWeights loadVisionWeights(const SafetensorsFile& file);
TextWeights loadTextWeights(const SafetensorsFile& file);

} // namespace quorv
