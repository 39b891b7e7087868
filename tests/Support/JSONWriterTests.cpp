#include "QuorvCore/Support/JSONWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorv {
namespace {

TEST(JSONWriter, WritesCompactSortedTextWithEscapedSlashes)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"z":1, "a":"x/y", "b":{"d":2,"c":3}})", R"({"a":"x\/y","b":{"c":3,"d":2},"z":1})"},
        {R"({"a/b":["/", "//"]})", R"({"a\/b":["\/","\/\/"]})"},
        // An escaped slash in the input is the same one-character string.
        {R"(["\/", "\\/", "\\"])", R"(["\/","\\\/","\\"])"},
        {R"({"text":"line\nbreak \"quoted\" \u00e9\u65e5"})", "{\"text\":\"line\\nbreak \\\"quoted\\\" \u00e9\u65e5\"}"},
        {R"([1, -2.5, 1e100, true, null, {}, []])", R"([1,-2.5,1e+100,true,null,{},[]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const nlohmann::json value = nlohmann::json::parse(c.input);
        const std::string written = writeJSON(value);
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(nlohmann::json::parse(written), value);
    }
}

TEST(JSONWriter, RefusesInvalidUTF8)
{
    EXPECT_THROW(writeJSON(nlohmann::json("bad \xff byte")), nlohmann::json::type_error);
}

TEST(JSONWriter, WritesPrettyOrPlainWhenAsked)
{
    const nlohmann::json value = {{"b", 1}, {"a", {{"c", "/"}}}};
    EXPECT_EQ(writeJSON(value, JSONLayout::pretty), "{\n  \"a\": {\n    \"c\": \"\\/\"\n  },\n  \"b\": 1\n}");
    EXPECT_EQ(writeJSON(value, JSONLayout::compact, JSONSlashes::plain), R"({"a":{"c":"/"},"b":1})");
}

TEST(JSONWriter, RefusesNumbersThatAreNotFinite)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(writeJSON(nlohmann::json{{"deep", {1, bad}}}, JSONLayout::pretty), JSONEncodingError);
    }
}

} // namespace
} // namespace quorv
