/*
 * Checks that version text is parsed strictly into three numbers and that the results order
 * numerically from the first part to the last. Refused text must raise UpdateFailure with the
 * invalidManifest code, the same code manifest validation uses.
 */
#include "QuorvCore/Updates/ReleaseVersion.h"

#include "QuorvCore/Updates/UpdateFailure.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

void expectInvalid(std::string_view text)
{
    // Copies the text into the trace, so a failure inside this shared helper names the input that
    // caused it.
    SCOPED_TRACE(std::string(text));
    try {
        ReleaseVersion::parse(text);
        ADD_FAILURE() << "parsed";
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.code(), UpdateFailure::Code::invalidManifest);
    }
}

TEST(ReleaseVersion, ParsesThreeDecimalParts)
{
    struct Case {
        const char* text;
        ReleaseVersion expected;
    };
    const Case cases[] = {
        {"1.2.3", {1, 2, 3}},
        {"0.0.0", {0, 0, 0}},
        {"10.20.30", {10, 20, 30}},
        {"9223372036854775807.0.1", {9223372036854775807, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReleaseVersion::parse(c.text), c.expected);
    }
}

TEST(ReleaseVersion, RefusesEveryOtherForm)
{
    // Covers part counts, empty parts, signs, spaces, suffixes and leading zeros.
    // 9223372036854775808 is one above the largest accepted part, and \xd9\xa1 is a non-ASCII
    // decimal digit, so only 0 to 9 count.
    for (const char* text : {"1.2", "1.2.3.4", "1..3", ".1.2", "1.2.", "", "..", "a1.2.3", " 1.2.3", "1.2.3 ",
                             "1.2.3-beta", "1.02.3", "00.1.2", "+1.2.3", "1.-2.3", "12345678901234567890.0.0",
                             "9223372036854775808.0.0", "1.2.3\n", "1.\xd9\xa1.3", "1.2.0x3"})
        expectInvalid(text);
}

TEST(ReleaseVersion, OrdersPartByPart)
{
    struct Case {
        const char* lower;
        const char* higher;
    };
    // Comparing as text would put 1.10.0 before 1.9.9 and 10.0.0 before 9.9.9.
    for (const Case c : {Case{"1.9.9", "1.10.0"}, Case{"1.99.99", "2.0.0"}, Case{"1.2.3", "1.2.4"},
                         Case{"0.0.1", "0.1.0"}, Case{"9.9.9", "10.0.0"}}) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        const ReleaseVersion lower = ReleaseVersion::parse(c.lower);
        const ReleaseVersion higher = ReleaseVersion::parse(c.higher);
        EXPECT_LT(lower, higher);
        EXPECT_LE(lower, higher);
        EXPECT_GT(higher, lower);
        EXPECT_GE(higher, lower);
        EXPECT_NE(lower, higher);
    }
    const ReleaseVersion same = ReleaseVersion::parse("1.2.3");
    EXPECT_EQ(same, ReleaseVersion::parse("1.2.3"));
    EXPECT_FALSE(same > ReleaseVersion::parse("1.2.3"));
    EXPECT_LE(same, ReleaseVersion::parse("1.2.3"));
}

} // namespace
} // namespace quorv
