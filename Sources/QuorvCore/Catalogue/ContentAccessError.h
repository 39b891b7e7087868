// Why a clip may not be used (any more): it is unknown, its file was removed, its source is
// offline, it changed since the caller looked, or its stills are not made yet. Each case has
// the snake_case code agents receive (agentCode, also its JSON form) and a user-facing
// sentence (what()).
#pragma once

#include "QuorvCore/Support/CodedError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace quorv {

class ContentAccessError : public CodedError {
public:
    enum class Code { unknownClip, sourceRemoved, sourceOffline, sourceChanged, previewNotReady };

    explicit ContentAccessError(Code code) noexcept;

    Code code() const noexcept { return code_; }

    // The case whose code is exactly the text, else nothing.
    static std::optional<Code> codeFromAgentCode(std::string_view text) noexcept;

    friend bool operator==(const ContentAccessError& a, const ContentAccessError& b) noexcept
    {
        return a.code_ == b.code_;
    }

private:
    Code code_;
};

} // namespace quorv

template <>
struct std::hash<quorv::ContentAccessError> {
    std::size_t operator()(const quorv::ContentAccessError& error) const noexcept
    {
        return std::hash<int>()(static_cast<int>(error.code()));
    }
};

// JSON form: the code string. Decoding a text that is no code throws nlohmann's type error.
template <>
struct nlohmann::adl_serializer<quorv::ContentAccessError> {
    static void to_json(json& target, const quorv::ContentAccessError& error);
    static quorv::ContentAccessError from_json(const json& source);
};
