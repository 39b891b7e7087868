/*
 * Keeps the work errors in one constant table that is used in both directions: the constructor
 * goes from a code to its row for the base class, and the reverse lookup goes from an agent code's
 * text back to the enumerator.
 */
#include "QuorvCore/Support/LibraryWorkError.h"

namespace quorv {

namespace {

using Code = LibraryWorkError::Code;

// Agents receive the snake_case texts and the reverse lookup matches them, so they must stay
// unchanged even when a sentence is reworded.
constexpr ErrorCases<Code, 6> kCases{{{
    {Code::busy, "busy", "Work is already running. Poll the existing job or retry shortly."},
    {Code::timeout, "timeout", "This operation took too long. Reconnect the source and retry."},
    {Code::unknownJob, "unknown_job", "This job is no longer retained. Start a new request."},
    {Code::catalogueChanged, "catalogue_changed",
     "The library changed while paging. Restart from offset zero with its new generation."},
    {Code::responseTooLarge, "response_too_large", "The result is too large. Request fewer clips or a smaller preview."},
    {Code::idempotencyConflict, "idempotency_conflict",
     "This idempotency key already belongs to a different proposal. Use a new key."},
}}};

} // namespace

LibraryWorkError::LibraryWorkError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

std::optional<LibraryWorkError::Code> LibraryWorkError::codeFromAgentCode(std::string_view text) noexcept
{
    return kCases.withAgentCode(text);
}

} // namespace quorv
