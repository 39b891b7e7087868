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
constexpr float kQuickGELUSlope = 1.702f;

void gemm(char transposeB, int m, int n, int k, float alpha, const float* a, int lda, const float* b, int ldb,
          float beta, float* c, int ldc)
{
    const dnnl_status_t status = dnnl_sgemm('N', transposeB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    if (status != dnnl_success)
        throw std::runtime_error("Matrix product failed (oneDNN status " + std::to_string(status) + ")");
}

const dnnl::engine& cpuEngine()
{
    static const dnnl::engine engine(dnnl::engine::kind::cpu, 0);
    return engine;
}

} // namespace

void linear(const float* in, int rows, const LinearWeights& w, float* out)
{
    float beta = 0.0f;
    if (!w.bias.empty()) {
        for (int row = 0; row < rows; ++row)
            std::copy(w.bias.begin(), w.bias.end(), out + static_cast<std::ptrdiff_t>(row) * w.outputs);
        beta = 1.0f;
    }
    gemm('T', rows, w.outputs, w.inputs, 1.0f, in, w.inputs, w.weight.data(), w.inputs, beta, out, w.outputs);
}

void productWithTransposed(const float* a, int lda, const float* b, int ldb, int m, int n, int k, float scale,
                           float* out, int ldOut)
{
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
        double sum = 0.0;
        for (int i = 0; i < width; ++i)
            sum += x[i];
        const double mean = sum / width;
        double squares = 0.0;
        for (int i = 0; i < width; ++i)
            squares += (x[i] - mean) * (x[i] - mean);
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

void quickGELU(float* data, std::size_t count)
{
    using tag = dnnl::memory::format_tag;
    using dt = dnnl::memory::data_type;
    const dnnl::memory::desc layout({static_cast<dnnl::memory::dim>(count)}, dt::f32, tag::a);
    // swish(x) = x * sigmoid(alpha x); oneDNN's primitive cache makes re-creation cheap.
    const dnnl::eltwise_forward::desc operation(dnnl::prop_kind::forward_inference, dnnl::algorithm::eltwise_swish,
                                                layout, kQuickGELUSlope, 0.0f);
    const dnnl::eltwise_forward::primitive_desc plan(operation, cpuEngine());
    dnnl::memory values(layout, cpuEngine(), data);
    dnnl::stream stream(cpuEngine());
    dnnl::eltwise_forward(plan).execute(stream, {{DNNL_ARG_SRC, values}, {DNNL_ARG_DST, values}});
    stream.wait();
}

} // namespace quorv::ops
