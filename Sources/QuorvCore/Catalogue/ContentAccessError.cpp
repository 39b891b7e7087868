#include "QuorvCore/Catalogue/ContentAccessError.h"

#include <array>
#include <string>

namespace quorv {

namespace {

constexpr std::array<ContentAccessError::Code, 5> kCodes = {
    ContentAccessError::Code::unknownClip, ContentAccessError::Code::sourceRemoved,
    ContentAccessError::Code::sourceOffline, ContentAccessError::Code::sourceChanged,
    ContentAccessError::Code::previewNotReady};

} // namespace

std::string_view ContentAccessError::rawValue(Code code) noexcept
{
    switch (code) {
    case Code::unknownClip:
        return "unknown_clip";
    case Code::sourceRemoved:
        return "source_removed";
    case Code::sourceOffline:
        return "source_offline";
    case Code::sourceChanged:
        return "source_changed";
    case Code::previewNotReady:
        return "preview_not_ready";
    }
    return "";
}

std::optional<ContentAccessError::Code> ContentAccessError::codeFromRawValue(std::string_view text) noexcept
{
    for (Code code : kCodes)
        if (rawValue(code) == text)
            return code;
    return std::nullopt;
}

const char* ContentAccessError::what() const noexcept
{
    switch (code_) {
    case Code::unknownClip:
        return "This clip is not in the library. Refresh your results.";
    case Code::sourceRemoved:
        return "This file was removed from its source. Refresh your results.";
    case Code::sourceOffline:
        return "Reconnect the source to play or inspect its footage.";
    case Code::sourceChanged:
        return "The source changed. Refresh and prepare this clip again.";
    case Code::previewNotReady:
        return "Prepare this clip's previews first.";
    }
    return "This clip cannot be used.";
}

} // namespace quorv

void nlohmann::adl_serializer<quorv::ContentAccessError>::to_json(json& target, const quorv::ContentAccessError& error)
{
    target = std::string(error.rawValue());
}

quorv::ContentAccessError nlohmann::adl_serializer<quorv::ContentAccessError>::from_json(const json& source)
{
    if (source.is_string())
        if (const auto code = quorv::ContentAccessError::codeFromRawValue(source.get_ref<const std::string&>()))
            return quorv::ContentAccessError(*code);
    throw json::type_error::create(302, "not a content access error code: " + source.dump(), &source);
}
