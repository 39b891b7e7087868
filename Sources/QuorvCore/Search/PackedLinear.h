// A linear map y = x W^T + b whose weights are packed once, at load, into the layout the
// matrix-product kernel of this CPU wants, so no call repacks them. Read-only after
// construction and safe to apply from several threads at once; copies share the weights.
#pragma once

#include <memory>
#include <span>

namespace quorv {

class PackedLinear {
public:
    // What happens to the product before it is written.
    enum class Epilogue {
        store,     // out = x W^T + b
        quickGELU, // out = g(x W^T + b) with g(v) = v * sigmoid(1.702 v)
        addToOut,  // out += x W^T + b (a residual connection)
    };

    PackedLinear() = default;
    // weight: [outputs, inputs] row-major, as checkpoints store it; bias: [outputs], or empty
    // for a map without bias. Both are copied.
    PackedLinear(int inputs, int outputs, std::span<const float> weight, std::span<const float> bias);

    int inputs() const noexcept { return inputs_; }
    int outputs() const noexcept { return outputs_; }

    // in: [rows, inputs], out: [rows, outputs], both row-major and not overlapping. Runs on
    // the calling thread's OpenMP team. Throws std::runtime_error when oneDNN fails.
    void apply(const float* in, int rows, float* out, Epilogue epilogue = Epilogue::store) const;

private:
    struct Packed;

    int inputs_ = 0;
    int outputs_ = 0;
    std::shared_ptr<const Packed> packed_;
};

} // namespace quorv
