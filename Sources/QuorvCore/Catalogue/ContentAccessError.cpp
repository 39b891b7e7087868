/*
 * Keeps each refusal reason with its code string and its sentence in one table that serves both
 * directions: construction looks a case up by enum value, decoding finds it by text. JSON carries
 * only the code string, so a decoded error takes its sentence from the table again.
 */
#include "QuorvCore/Catalogue/ContentAccessError.h"

#include <string>

namespace quorv {

namespace {

using Code = ContentAccessError::Code;

constexpr ErrorCases<Code, 5> kCases{{{
    {Code::unknownClip, "unknown_clip", "This clip is not in the library. Refresh your results."},
    {Code::sourceRemoved, "source_removed", "This file was removed from its source. Refresh your results."},
    {Code::sourceOffline, "source_offline", "Reconnect the source to play or inspect its footage."},
    {Code::sourceChanged, "source_changed", "The source changed. Refresh and prepare this clip again."},
    {Code::previewNotReady, "preview_not_ready", "Prepare this clip's previews first."},
}}};

} // namespace

ContentAccessError::ContentAccessError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

std::optional<ContentAccessError::Code> ContentAccessError::codeFromAgentCode(std::string_view text) noexcept
{
    return kCases.withAgentCode(text);
}

} // namespace quorv

void nlohmann::adl_serializer<quorv::ContentAccessError>::to_json(json& target, const quorv::ContentAccessError& error)
{
    target = std::string(error.agentCode());
}

quorv::ContentAccessError nlohmann::adl_serializer<quorv::ContentAccessError>::from_json(const json& source)
{
    // A value that is not a string and a string that matches no case reach the same throw:
    // "source_offline" decodes to sourceOffline, while 7 or "offline" throws.
    if (source.is_string())
        if (const auto code = quorv::ContentAccessError::codeFromAgentCode(source.get_ref<const std::string&>()))
            return quorv::ContentAccessError(*code);
    throw json::type_error::create(302, "not a content access error code: " + source.dump(), &source);
}
