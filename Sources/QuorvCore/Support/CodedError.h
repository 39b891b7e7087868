// The one shape of the library's errors with a fixed set of cases. Each such class has an
// enum Code and one table (ErrorCases) giving every case the code agents receive and the
// sentence people and agents read; its constructor hands the case's entry to CodedError.
// The agent layer reads agentCode() of any CodedError; every other failure reaches agents as
// "invalid_request".
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>

namespace quorv {

// The agent code of every failure without a more precise one.
inline constexpr std::string_view kInvalidRequestCode = "invalid_request";

template <typename Code>
struct ErrorCase {
    Code code;
    std::string_view agentCode;
    const char* message;
};

class CodedError : public std::exception {
public:
    // The stable snake_case code agents receive ("unknown_clip", "busy", …).
    std::string_view agentCode() const noexcept { return agentCode_; }
    const char* what() const noexcept override { return message_; }

protected:
    template <typename Code>
    explicit CodedError(const ErrorCase<Code>& entry) noexcept
        : agentCode_(entry.agentCode)
        , message_(entry.message)
    {
    }

private:
    std::string_view agentCode_;
    const char* message_;
};

// The cases of one error class, listed in the order of the enum, one entry per value (a
// table out of order does not compile where it is declared constexpr).
template <typename Code, std::size_t N>
class ErrorCases {
public:
    consteval explicit ErrorCases(const std::array<ErrorCase<Code>, N>& cases)
        : cases_(cases)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (static_cast<std::size_t>(cases_[i].code) != i)
                throw "error cases must follow the enum's order";
    }

    constexpr const ErrorCase<Code>& operator[](Code code) const noexcept
    {
        return cases_[static_cast<std::size_t>(code)];
    }

    // The case whose agent code is exactly the text (case-sensitive, no trimming), else
    // nothing. Only for classes whose agent codes tell their cases apart.
    constexpr std::optional<Code> withAgentCode(std::string_view text) const noexcept
    {
        for (const ErrorCase<Code>& entry : cases_)
            if (entry.agentCode == text)
                return entry.code;
        return std::nullopt;
    }

private:
    std::array<ErrorCase<Code>, N> cases_;
};

} // namespace quorv
