// The dense kernels of the CLIP forward pass beside its linear maps: row-major float32
// matrices, the attention's matrix products through oneDNN's GEMM, and small row-wise loops
// for layer norm and softmax. Safe to call from several threads at once.
#pragma once

namespace quorv {

struct LayerNormWeights;

namespace ops {

// out[m, n] (leading dimension ldOut) = scale x a[m, k] x b[n, k]^T, with leading dimensions.
void productWithTransposed(const float* a, int lda, const float* b, int ldb, int m, int n, int k, float scale,
                           float* out, int ldOut);

// out[m, n] (leading dimension ldOut) = a[m, k] x b[k, n], with leading dimensions.
void product(const float* a, int lda, const float* b, int ldb, int m, int n, int k, float* out, int ldOut);

// Layer norm of each row (epsilon 1e-5), out may equal in.
void layerNorm(const float* in, int rows, int width, const LayerNormWeights& w, float* out);

// Softmax in place over the first `columns` values of each row of a [rows, stride] block.
// causal: row i sees only columns 0...i; the columns it cannot see become 0.
void softmaxRows(float* data, int rows, int columns, int stride, bool causal);

} // namespace ops
} // namespace quorv
