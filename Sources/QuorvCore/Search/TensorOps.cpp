/*
 * Computes the row-major float kernels used by the encoder and the towers. Both matrix products go
 * through one wrapper that calls oneDNN's sgemm and turns a failure status into an exception,
 * while layer norm and softmax are plain loops that handle each row by itself. No state is kept
 * between calls, so concurrent calls only need separate output buffers.
 */
#include "QuorvCore/Search/TensorOps.h"

#include "QuorvCore/Search/CLIPWeights.h"

#include <oneapi/dnnl/dnnl.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace quorv::ops {

namespace {

constexpr float kLayerNormEpsilon = 1e-5f;

void gemm(char transposeB, int m, int n, int k, float alpha, const float* a, int lda, const float* b, int ldb,
          float beta, float* c, int ldc)
{
    const dnnl_status_t status = dnnl_sgemm('N', transposeB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    if (status != dnnl_success)
        throw std::runtime_error("Matrix product failed (oneDNN status " + std::to_string(status) + ")");
}

} // namespace

void productWithTransposed(const float* a, int lda, const float* b, int ldb, int m, int n, int k, float scale,
                           float* out, int ldOut)
{
    // Beta 0 overwrites out instead of adding to it, so a caller can reuse one buffer without
    // clearing it.
    gemm('T', m, n, k, scale, a, lda, b, ldb, 0.0f, out, ldOut);
}

void product(const float* a, int lda, const float* b, int ldb, int m, int n, int k, float* out, int ldOut)
{
    gemm('N', m, n, k, 1.0f, a, lda, b, ldb, 0.0f, out, ldOut);
}

void layerNorm(const float* in, int rows, int width, const LayerNormWeights& w, float* out)
{
    for (int row = 0; row < rows; ++row) {
        const float* x = in + static_cast<std::ptrdiff_t>(row) * width;
        float* y = out + static_cast<std::ptrdiff_t>(row) * width;
        // Both statistics are finished before the first write to y, which is what allows out to
        // equal in. They accumulate in double to limit rounding over wide rows.
        double sum = 0.0;
        for (int i = 0; i < width; ++i)
            sum += x[i];
        const double mean = sum / width;
        double squares = 0.0;
        for (int i = 0; i < width; ++i)
            squares += (x[i] - mean) * (x[i] - mean);
        // The epsilon keeps the factor finite for a constant row: zero variance gives about 316
        // rather than a division by zero.
        const float inverse = static_cast<float>(1.0 / std::sqrt(squares / width + kLayerNormEpsilon));
        const float center = static_cast<float>(mean);
        for (int i = 0; i < width; ++i)
            y[i] = (x[i] - center) * inverse * w.weight[i] + w.bias[i];
    }
}

void softmaxRows(float* data, int rows, int columns, int stride, bool causal)
{
    for (int row = 0; row < rows; ++row) {
        float* x = data + static_cast<std::ptrdiff_t>(row) * stride;
        const int visible = causal ? std::min(row + 1, columns) : columns;
        // Subtracting the largest value caps every exponent at 0, so large scores cannot overflow:
        // {1000, 1000} becomes {1, 1}, then {0.5, 0.5}. At least one column is required.
        const float largest = *std::max_element(x, x + visible);
        float sum = 0.0f;
        for (int i = 0; i < visible; ++i) {
            x[i] = std::exp(x[i] - largest);
            sum += x[i];
        }
        const float inverse = 1.0f / sum;
        for (int i = 0; i < visible; ++i)
            x[i] *= inverse;
        std::fill(x + visible, x + columns, 0.0f);
    }
}

} // namespace quorv::ops
