#include "QuorvCore/Support/LibraryWorkError.h"

#include <gtest/gtest.h>

#include <string>

namespace quorv {
namespace {

using Code = LibraryWorkError::Code;

TEST(LibraryWorkError, EveryCaseHasItsCodeAndSentence)
{
    struct Case {
        Code code;
        const char* agentCode;
        const char* description;
    };
    const Case cases[] = {
        {Code::busy, "busy", "Work is already running. Poll the existing job or retry shortly."},
        {Code::timeout, "timeout", "This operation took too long. Reconnect the source and retry."},
        {Code::unknownJob, "unknown_job", "This job is no longer retained. Start a new request."},
        {Code::catalogueChanged, "catalogue_changed",
         "The library changed while paging. Restart from offset zero with its new generation."},
        {Code::responseTooLarge, "response_too_large", "The result is too large. Request fewer clips or a smaller preview."},
        {Code::idempotencyConflict, "idempotency_conflict",
         "This idempotency key already belongs to a different proposal. Use a new key."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agentCode);
        const LibraryWorkError error(c.code);
        EXPECT_EQ(error.agentCode(), c.agentCode);
        EXPECT_STREQ(error.what(), c.description);
        EXPECT_EQ(LibraryWorkError::codeFromAgentCode(c.agentCode), c.code);
    }
}

TEST(LibraryWorkError, ParsingAcceptsOnlyTheExactCode)
{
    for (const std::string text : {"Unknown_job", " unknown_job", "unknown_job ", "unknown-job", "UNKNOWN_JOB",
                                   "unknownJob", "", "busy\n"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_EQ(LibraryWorkError::codeFromAgentCode(text), std::nullopt);
    }
}

TEST(LibraryWorkError, EqualityFollowsTheCase)
{
    EXPECT_EQ(LibraryWorkError(Code::busy), LibraryWorkError(Code::busy));
    EXPECT_FALSE(LibraryWorkError(Code::busy) == LibraryWorkError(Code::timeout));
}

} // namespace
} // namespace quorv
