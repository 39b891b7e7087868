/*
 * Pins down the texts that two error types expose: fixed codes, messages and a JSON form for
 * content access errors, and distinct sentences for file errors. Both types are also compared by
 * value, and content access errors are hashed too.
 */
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Support/FileError.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorv {
namespace {

TEST(ContentAccessError, CodesMessagesAndJSONForm)
{
    using Code = ContentAccessError::Code;
    struct Case {
        Code code;
        const char* raw;
        const char* message;
    };
    const Case cases[] = {
        {Code::unknownClip, "unknown_clip", "This clip is not in the library. Refresh your results."},
        {Code::sourceRemoved, "source_removed", "This file was removed from its source. Refresh your results."},
        {Code::sourceOffline, "source_offline", "Reconnect the source to play or inspect its footage."},
        {Code::sourceChanged, "source_changed", "The source changed. Refresh and prepare this clip again."},
        {Code::previewNotReady, "preview_not_ready", "Prepare this clip's previews first."},
    };
    // Collects one error per code. Two codes that compared equal would collapse into one entry and
    // make the count below fall short of the table.
    std::unordered_set<ContentAccessError> distinct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const ContentAccessError error(c.code);
        EXPECT_EQ(error.agentCode(), c.raw);
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(ContentAccessError::codeFromAgentCode(c.raw), c.code);
        // The JSON form is a bare string, not an object: unknown_clip is dumped as the same word
        // in double quotes. Reading it back must give an equal error.
        const nlohmann::json json = error;
        EXPECT_EQ(json.dump(), std::string("\"") + c.raw + "\"");
        EXPECT_EQ(json.get<ContentAccessError>(), error);
        distinct.insert(error);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
    // Matching is exact: a capital letter, a hyphen for the underscore or a leading space is
    // enough to make a code unknown.
    for (const char* bad : {"Unknown_clip", "unknown-clip", " unknown_clip", "busy", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ContentAccessError::codeFromAgentCode(bad), std::nullopt);
        // The value is a JSON string, yet unknown text raises the same type_error as the number
        // below.
        EXPECT_THROW(nlohmann::json(bad).get<ContentAccessError>(), nlohmann::json::type_error);
    }
    EXPECT_THROW(nlohmann::json(3).get<ContentAccessError>(), nlohmann::json::type_error);
}

TEST(FileError, EachCaseHasItsOwnSentence)
{
    using Code = FileError::Code;
    std::unordered_set<std::string> messages;
    for (Code code : {Code::fileReadNoSuchFile, Code::fileReadInvalidFileName, Code::fileWriteUnknown}) {
        // Copies the text while the temporary error still exists; a kept what() pointer could
        // dangle after this statement.
        const std::string message = FileError(code).what();
        // The prefix holds a typographic apostrophe, so a message with a plain one fails.
        EXPECT_TRUE(message.starts_with("The file couldn’t")) << message;
        messages.insert(message);
    }
    // A sentence shared by two codes would be stored once and leave fewer than three.
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(FileError(Code::fileWriteUnknown), FileError(Code::fileWriteUnknown));
    EXPECT_NE(FileError(Code::fileWriteUnknown), FileError(Code::fileReadNoSuchFile));
}

} // namespace
} // namespace quorv
