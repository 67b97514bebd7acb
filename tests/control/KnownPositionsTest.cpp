// Target names and looking a target up by name.
#include "KnownPositions.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

TEST(TargetName, IsALetterThenLettersDigitsDashesAndUnderscores)
{
    for (const char *name : {"a", "Z", "alice", "Alice", "x-1_Y", "bob2", "a--", "z__",
                             "abcdefghijklmnopqrstuvwxyz123456"})
        EXPECT_TRUE(isTargetName(name)) << name;
    for (const char *name :
         {"", "1st", "-x", "_x", "my target", "a/b", "a\\b", "a.b", "a,b", "a=b", "a;b", "a%b",
          "caf\xc3\xa9", "a\n", " a", "abcdefghijklmnopqrstuvwxyz1234567"})
        EXPECT_FALSE(isTargetName(name)) << name;
}

TEST(FindTarget, GivesTheTargetOfThatNameExactly)
{
    KnownPositions positions;
    positions.targets = {{"alice", 120, 10}, {"Bob", 30.5, 2}};
    EXPECT_EQ(std::get<NamedTarget>(findTarget(positions, "Bob")), (NamedTarget{"Bob", 30.5, 2}));
    // Names are case-sensitive, as the file's keys are.
    const auto unknown = findTarget(positions, "bob");
    ASSERT_TRUE(std::holds_alternative<NoSuchTarget>(unknown));
    EXPECT_EQ(std::get<NoSuchTarget>(unknown), (NoSuchTarget{"bob", {"alice", "Bob"}}));
    EXPECT_EQ(std::get<NoSuchTarget>(findTarget(KnownPositions{}, "alice")),
              (NoSuchTarget{"alice", {}}));
}

} // namespace
} // namespace korvanel
