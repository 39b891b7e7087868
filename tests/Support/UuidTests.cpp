#include "QuorvCore/Support/Uuid.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace quorv {
namespace {

TEST(Uuid, NewIdsAreDistinctRandomUUIDs)
{
    const std::regex version4("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 10'000; ++i) {
        const std::string id = makeUUID();
        ASSERT_TRUE(std::regex_match(id, version4)) << id;
        ASSERT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
}

// A child scanning into the same catalogue after a fork must not draw its parent's ids.
TEST(Uuid, AForkedChildDrawsOtherIdsThanItsParent)
{
    makeUUID(); // the generator is running before the fork
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = makeUUID();
        _exit(::write(pipe[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    const std::string parentID = makeUUID();
    std::string childID(36, '\0');
    ASSERT_EQ(::read(pipe[0], childID.data(), childID.size()), 36);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(childID, parentID);
}

} // namespace
} // namespace quorv
