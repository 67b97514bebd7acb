// The words about targets: a name with no target, and the span a target must lie in.
#include "TargetWords.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

TEST(TargetWords, ANameWithNoTargetNamesTheTargetsThereAre)
{
    struct Row {
        NoSuchTarget unknown;
        const char *line;
    };
    for (const Row &row : {
             Row{{"bob", {"alice", "Bob"}}, "no target \"bob\"; the targets are: alice, Bob"},
             Row{{"carl", {"alice"}}, "no target \"carl\"; the targets are: alice"},
             // The name is the user's: it can neither drive the terminal nor add a line.
             Row{{"alice\x1b[2J", {}}, "no target \"alice\\x1b[2J\"; no targets are saved"},
         })
        EXPECT_EQ(noSuchTargetText(row.unknown), row.line) << row.line;
}

TEST(TargetWords, TheSpanIsSaidAsTheRangeOfEachAxis)
{
    EXPECT_EQ(spanRangeText({270, 45}), "pan 0 to 270, tilt 0 to 45 degrees");
    EXPECT_EQ(spanRangeText({90.5, 30.25}), "pan 0 to 90.5, tilt 0 to 30.25 degrees");
}

} // namespace
} // namespace korvanel
