// The one table of checkpoint tensor names the CLIP towers read, as in Hugging Face CLIP
// checkpoints. Tensors not named here (logit_scale, *.position_ids) are ignored.
#pragma once

#include <string>
#include <string_view>

namespace quorv::clipnames {

// A metadata key, not a tensor name: the head count cannot be read off the shapes, since the
// query, key and value weights are width x width for any number of heads.
inline constexpr std::string_view kHeadsMetadataKey = "num_attention_heads";

// A complete tensor name. Names ending in ".weight" are complete too; the norm names are modules
// that still need weightOf() or biasOf().
inline constexpr std::string_view kVisionClassEmbedding = "vision_model.embeddings.class_embedding";
inline constexpr std::string_view kVisionPatchEmbedding = "vision_model.embeddings.patch_embedding.weight";
inline constexpr std::string_view kVisionPositionEmbedding = "vision_model.embeddings.position_embedding.weight";
// The spelling "layrnorm" is the checkpoint's own; a corrected one would match no tensor.
inline constexpr std::string_view kVisionPreNorm = "vision_model.pre_layrnorm";
// Only a prefix: layerModule() adds the layer index and the module.
inline constexpr std::string_view kVisionLayers = "vision_model.encoder.layers";
inline constexpr std::string_view kVisionPostNorm = "vision_model.post_layernorm";
inline constexpr std::string_view kVisionProjection = "visual_projection.weight";

inline constexpr std::string_view kTextTokenEmbedding = "text_model.embeddings.token_embedding.weight";
inline constexpr std::string_view kTextPositionEmbedding = "text_model.embeddings.position_embedding.weight";
inline constexpr std::string_view kTextLayers = "text_model.encoder.layers";
inline constexpr std::string_view kTextFinalNorm = "text_model.final_layer_norm";
inline constexpr std::string_view kTextProjection = "text_projection.weight";

// Inside one encoder layer.
inline constexpr std::string_view kLayerNorm1 = "layer_norm1";
inline constexpr std::string_view kQueryProjection = "self_attn.q_proj";
inline constexpr std::string_view kKeyProjection = "self_attn.k_proj";
inline constexpr std::string_view kValueProjection = "self_attn.v_proj";
inline constexpr std::string_view kOutputProjection = "self_attn.out_proj";
inline constexpr std::string_view kLayerNorm2 = "layer_norm2";
inline constexpr std::string_view kMLPInput = "mlp.fc1";
inline constexpr std::string_view kMLPOutput = "mlp.fc2";

// Returns a new string, so a string_view of the result is good only until the end of the full
// expression that made it.
inline std::string weightOf(std::string_view module) { return std::string(module) + ".weight"; }
inline std::string biasOf(std::string_view module) { return std::string(module) + ".bias"; }

// "<layers>.<index>.<module>", e.g. "text_model.encoder.layers.3.mlp.fc1".
inline std::string layerModule(std::string_view layers, int index, std::string_view module)
{
    // The first operand is made a std::string so that each + joins onto an owned string.
    return std::string(layers) + "." + std::to_string(index) + "." + std::string(module);
}

} // namespace quorv::clipnames
