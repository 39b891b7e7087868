#include "QuorvCore/Updates/VersionInfo.h"

#include "QuorvCore/Updates/ReleaseVersion.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(VersionInfo, SystemVersionsArePaddedToThreeParts)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case c : {Case{"2.36", "2.36.0"}, Case{"2.35.9000", "2.35.9000"}, Case{"2", "2.0.0"},
                         Case{"2.36.1.4", "2.36.1"}, Case{"2.036", "2.36.0"}, Case{"", "0.0.0"},
                         Case{"2.x", "2.0.0"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(threePartVersion(c.text), c.expected);
    }
}

TEST(VersionInfo, RunningVersionsAreComparable)
{
    EXPECT_NO_THROW(ReleaseVersion::parse(applicationVersion()));
    EXPECT_NO_THROW(ReleaseVersion::parse(runningSystemVersion()));
    EXPECT_GE(ReleaseVersion::parse(runningSystemVersion()), (ReleaseVersion{2, 0, 0}));
    EXPECT_GE(applicationBuild(), 1);
}

} // namespace
} // namespace quorv
