// Errors of work that agents start or wait for. Each case has a stable snake_case code that
// agents receive (agentCode) and a sentence shown to agents and in the window (what()).
#pragma once

#include "QuorvCore/Support/CodedError.h"

#include <optional>
#include <string_view>

namespace quorv {

class LibraryWorkError : public CodedError {
public:
    enum class Code { busy, timeout, unknownJob, catalogueChanged, responseTooLarge, idempotencyConflict };

    explicit LibraryWorkError(Code code) noexcept;

    Code code() const noexcept { return code_; }

    // The case whose code is exactly the text (case-sensitive, no trimming), else nothing.
    static std::optional<Code> codeFromAgentCode(std::string_view text) noexcept;

    friend bool operator==(const LibraryWorkError& a, const LibraryWorkError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
