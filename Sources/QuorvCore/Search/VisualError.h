// Failures of visual search: the CLIP model or a still cannot be used, or the visual index
// is not ready. what() is the sentence the window shows; agentCode() is what agents see.
#pragma once

#include <stdexcept>
#include <string_view>

namespace quorv {

class VisualError : public std::runtime_error {
public:
    enum class Code {
        modelMissing,
        imageUnreadable,
        invalidEmbedding,
        alreadyPreparing,
        notPrepared,
    };

    explicit VisualError(Code code);

    Code code() const noexcept { return code_; }
    // "busy" for a preparation already running, "visual_index_not_ready" otherwise.
    std::string_view agentCode() const noexcept;

    friend bool operator==(const VisualError& a, const VisualError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
