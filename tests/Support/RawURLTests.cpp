#include "QuorvCore/Support/RawURL.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(RawURL, KeepsEveryComponentAsWritten)
{
    const auto url = RawURL::parse("SMB://Al:s%40cret@NAS.local:0445/Foot/../age?x=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "SMB");
    EXPECT_TRUE(url->hasAuthority);
    EXPECT_EQ(url->user, "Al");
    EXPECT_EQ(url->password, "s%40cret");
    EXPECT_EQ(url->host, "NAS.local");
    EXPECT_EQ(url->port, "0445");
    EXPECT_EQ(url->path, "/Foot/../age");
    EXPECT_EQ(url->query, "x=1");
    EXPECT_EQ(url->fragment, "top");
}

TEST(RawURL, HandlesMissingPiecesAndRefusesMalformedText)
{
    const auto noHost = RawURL::parse("smb:///share");
    ASSERT_TRUE(noHost);
    EXPECT_EQ(noHost->host, "");
    EXPECT_EQ(noHost->path, "/share");
    EXPECT_FALSE(noHost->port);

    const auto ipv6 = RawURL::parse("http://[::1]:8090/mcp");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host, "[::1]");
    EXPECT_EQ(ipv6->port, "8090");

    const auto emptyPort = RawURL::parse("http://127.0.0.1:/mcp");
    ASSERT_TRUE(emptyPort);
    EXPECT_EQ(emptyPort->port, "");

    const auto opaque = RawURL::parse("null:thing");
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->hasAuthority);
    EXPECT_EQ(opaque->path, "thing");

    for (const char* bad : {"null", "", "://x", "1http://x", "http://h:80a/", "http://[::1/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RawURL::parse(bad));
    }
}

} // namespace
} // namespace quorv
