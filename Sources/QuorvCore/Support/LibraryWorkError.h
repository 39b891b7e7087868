// Errors of work that agents start or wait for. Each case has a stable snake_case code that
// agents receive (rawValue) and a sentence shown to agents and in the window (what()).
#pragma once

#include <exception>
#include <optional>
#include <string_view>

namespace quorv {

class LibraryWorkError : public std::exception {
public:
    enum class Code { busy, timeout, unknownJob, catalogueChanged, responseTooLarge, idempotencyConflict };

    explicit LibraryWorkError(Code code) noexcept : code_(code) {}

    Code code() const noexcept { return code_; }
    std::string_view rawValue() const noexcept { return rawValue(code_); }
    const char* what() const noexcept override;

    // The agent code of a case ("unknown_job").
    static std::string_view rawValue(Code code) noexcept;
    // The case whose code is exactly the text (case-sensitive, no trimming), else nothing.
    static std::optional<Code> codeFromRawValue(std::string_view text) noexcept;

    friend bool operator==(const LibraryWorkError& a, const LibraryWorkError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
