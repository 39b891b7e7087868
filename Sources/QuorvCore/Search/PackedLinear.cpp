#include "QuorvCore/Search/PackedLinear.h"

#include <oneapi/dnnl/dnnl.hpp>
#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace quorv {

namespace {

using dims = dnnl::memory::dims;
using dt = dnnl::memory::data_type;
using tag = dnnl::memory::format_tag;

constexpr float kQuickGELUSlope = 1.702f;
// The row count the packed layout is chosen for; the layout does not depend on it, so a
// product of any row count takes the same packed weights.
constexpr int kLayoutRows = 64;

const dnnl::engine& cpuEngine()
{
    static const dnnl::engine engine(dnnl::engine::kind::cpu, 0);
    return engine;
}

dnnl::memory::desc rowMajor(int rows, int columns)
{
    return dnnl::memory::desc(dims{rows, columns}, dt::f32, tag::ab);
}

dnnl::matmul::primitive_desc plan(const dnnl::memory::desc& weights, int inputs, int outputs, int rows, bool withBias,
                                  PackedLinear::Epilogue epilogue)
{
    dnnl::post_ops steps;
    if (epilogue == PackedLinear::Epilogue::quickGELU)
        steps.append_eltwise(1.0f, dnnl::algorithm::eltwise_swish, kQuickGELUSlope, 0.0f);
    else if (epilogue == PackedLinear::Epilogue::addToOut)
        steps.append_sum(1.0f);
    dnnl::primitive_attr attributes;
    attributes.set_post_ops(steps);
    // oneDNN's own scratchpad is shared by the primitives of this library build; each call
    // brings its own instead, so several threads can multiply at once.
    attributes.set_scratchpad_mode(dnnl::scratchpad_mode::user);
    const dnnl::memory::desc bias = withBias ? rowMajor(1, outputs) : dnnl::memory::desc();
    return {dnnl::matmul::desc(rowMajor(rows, inputs), weights, bias, rowMajor(rows, outputs)), attributes, cpuEngine()};
}

struct Product {
    dnnl::matmul primitive;
    dnnl::memory::desc scratchpad;
};

// One primitive per shape, epilogue and team size, shared by every map of that shape: the
// kernels are generated once and the weights are passed per call. A team size is part of the
// key because a primitive keeps the thread count it was made for.
class PrimitiveCache {
public:
    const Product& get(const dnnl::memory::desc& weights, int inputs, int outputs, int rows, bool withBias,
                            PackedLinear::Epilogue epilogue)
    {
        const Key key{inputs, outputs, rows, withBias, epilogue, omp_get_max_threads()};
        const std::scoped_lock lock(mutex_);
        auto found = primitives_.find(key);
        if (found == primitives_.end()) {
            const auto chosen = plan(weights, inputs, outputs, rows, withBias, epilogue);
            found = primitives_.emplace(key, Product{dnnl::matmul(chosen), chosen.scratchpad_desc()}).first;
        }
        return found->second;
    }

private:
    using Key = std::tuple<int, int, int, bool, PackedLinear::Epilogue, int>;

    // Guards primitives_; entries are never removed, so references stay valid.
    std::mutex mutex_;
    std::map<Key, Product> primitives_;
};

PrimitiveCache& primitiveCache()
{
    static PrimitiveCache cache;
    return cache;
}

} // namespace

struct PackedLinear::Packed {
    dnnl::memory weights;
    dnnl::memory bias; // empty without bias
};

PackedLinear::PackedLinear(int inputs, int outputs, std::span<const float> weight, std::span<const float> bias)
    : inputs_(inputs)
    , outputs_(outputs)
{
    if (inputs < 1 || outputs < 1 || weight.size() != static_cast<std::size_t>(inputs) * static_cast<std::size_t>(outputs)
        || (!bias.empty() && bias.size() != static_cast<std::size_t>(outputs)))
        throw std::invalid_argument("A linear map needs [outputs, inputs] weights and an empty or [outputs] bias");

    // The checkpoint's [outputs, inputs] rows are the columns of the [inputs, outputs] matrix
    // the product takes.
    const dnnl::memory::desc plain(dims{inputs, outputs}, dt::f32, tag::ba);
    const dnnl::memory::desc chosen = plan(dnnl::memory::desc(dims{inputs, outputs}, dt::f32, tag::any), inputs, outputs,
                                           kLayoutRows, !bias.empty(), Epilogue::store)
                                          .weights_desc();
    auto packed = std::make_shared<Packed>();
    packed->weights = dnnl::memory(chosen, cpuEngine());
    dnnl::memory source(plain, cpuEngine(), const_cast<float*>(weight.data()));
    dnnl::stream stream(cpuEngine());
    dnnl::reorder(source, packed->weights).execute(stream, source, packed->weights);
    stream.wait();
    if (!bias.empty()) {
        packed->bias = dnnl::memory(rowMajor(1, outputs), cpuEngine());
        std::copy(bias.begin(), bias.end(), static_cast<float*>(packed->bias.get_data_handle()));
    }
    packed_ = std::move(packed);
}

void PackedLinear::apply(const float* in, int rows, float* out, Epilogue epilogue) const
{
    try {
        const bool withBias = static_cast<bool>(packed_->bias);
        const Product& product =
            primitiveCache().get(packed_->weights.get_desc(), inputs_, outputs_, rows, withBias, epilogue);
        // Grows to the largest need of the thread's products and stays for its next calls.
        thread_local std::vector<std::byte> scratch;
        if (scratch.size() < product.scratchpad.get_size())
            scratch.resize(product.scratchpad.get_size());
        dnnl::memory source(rowMajor(rows, inputs_), cpuEngine(), const_cast<float*>(in));
        dnnl::memory target(rowMajor(rows, outputs_), cpuEngine(), out);
        dnnl::memory scratchpad(product.scratchpad, cpuEngine(), scratch.data());
        std::unordered_map<int, dnnl::memory> arguments{{DNNL_ARG_SRC, source},
                                                        {DNNL_ARG_WEIGHTS, packed_->weights},
                                                        {DNNL_ARG_DST, target},
                                                        {DNNL_ARG_SCRATCHPAD, scratchpad}};
        if (withBias)
            arguments.emplace(DNNL_ARG_BIAS, packed_->bias);
        dnnl::stream stream(cpuEngine());
        product.primitive.execute(stream, arguments);
        stream.wait();
    } catch (const dnnl::error& error) {
        throw std::runtime_error(std::string("Matrix product failed: ") + error.what());
    }
}

} // namespace quorv
