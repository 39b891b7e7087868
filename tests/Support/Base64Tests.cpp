#include "QuorvCore/Support/Base64.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(Base64, EncodesStandardVectors)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xD8\xFF", "/9j/"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(base64Encode(bytes), text);
}

} // namespace
} // namespace quorv
