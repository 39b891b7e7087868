// Embeddings crafted for the tiny CLIP model so that a still scores exactly s against one
// scene template's text vector q: v = s·q + √(1−s²)·p, with p a unit vector orthogonal to
// every template's vector (its score against another template is s times that template's
// similarity to q).
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace quorv::test {

// The vector for the template of kSceneTemplates at `templateIndex` and the score.
std::vector<float> templateEmbedding(const std::filesystem::path& modelFolder, std::size_t templateIndex, float score);

} // namespace quorv::test
