// The residual attention blocks shared by both CLIP towers: pre-norm multi-head
// self-attention and a quick-GELU MLP, each added back onto its input.
#pragma once

namespace quorv {

struct TransformerWeights;

// Runs every layer in place over x, `sequences` independent sequences of `tokens` rows of
// the width one after another: the linear maps take all rows in one product, attention
// stays within each sequence. causal: a token attends only to itself and the tokens before
// it. Allocates its own scratch, so concurrent calls are safe.
void runTransformer(const TransformerWeights& weights, float* x, int sequences, int tokens, bool causal);

} // namespace quorv
