#include "QuorvCore/Support/LibraryWorkError.h"

#include <array>

namespace quorv {

namespace {

struct CaseText {
    LibraryWorkError::Code code;
    std::string_view rawValue;
    const char* description;
};

constexpr std::array<CaseText, 6> kCases{{
    {LibraryWorkError::Code::busy, "busy", "Work is already running. Poll the existing job or retry shortly."},
    {LibraryWorkError::Code::timeout, "timeout", "This operation took too long. Reconnect the source and retry."},
    {LibraryWorkError::Code::unknownJob, "unknown_job", "This job is no longer retained. Start a new request."},
    {LibraryWorkError::Code::catalogueChanged, "catalogue_changed",
     "The library changed while paging. Restart from offset zero with its new generation."},
    {LibraryWorkError::Code::responseTooLarge, "response_too_large",
     "The result is too large. Request fewer clips or a smaller preview."},
    {LibraryWorkError::Code::idempotencyConflict, "idempotency_conflict",
     "This idempotency key already belongs to a different proposal. Use a new key."},
}};

const CaseText& textOf(LibraryWorkError::Code code) noexcept
{
    return kCases[static_cast<std::size_t>(code)];
}

} // namespace

const char* LibraryWorkError::what() const noexcept
{
    return textOf(code_).description;
}

std::string_view LibraryWorkError::rawValue(Code code) noexcept
{
    return textOf(code).rawValue;
}

std::optional<LibraryWorkError::Code> LibraryWorkError::codeFromRawValue(std::string_view text) noexcept
{
    for (const CaseText& entry : kCases)
        if (entry.rawValue == text)
            return entry.code;
    return std::nullopt;
}

} // namespace quorv
