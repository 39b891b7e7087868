// Failures of visual search: the CLIP model or a still cannot be used, or the visual index
// is not ready. what() is the sentence the window shows; agents receive "busy" for a
// preparation already running and "visual_index_not_ready" for every other case.
#pragma once

#include "QuorvCore/Support/CodedError.h"

namespace quorv {

class VisualError : public CodedError {
public:
    enum class Code {
        modelMissing,
        imageUnreadable,
        invalidEmbedding,
        alreadyPreparing,
        notPrepared,
    };

    explicit VisualError(Code code) noexcept;

    Code code() const noexcept { return code_; }

    friend bool operator==(const VisualError& a, const VisualError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
