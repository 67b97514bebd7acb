// The words about targets: a name with no target, and the span a target must lie in.
#include "TargetWords.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

TEST(TargetWords, ANameWithNoTargetNamesTheTargetsThereAreAndTheOneMeant)
{
    struct Row {
        NoSuchTarget unknown;
        const char *line;
    };
    for (const Row &row : {
             Row{{"carl", {"alice"}}, "no target \"carl\"; the targets are: alice"},
             // With the one it likely meant, when one is near.
             Row{{"bob", {"alice", "Bob"}},
                 "no target \"bob\"; did you mean Bob? (the targets are: alice, Bob)"},
             Row{{"alcie", {"bob", "alice"}},
                 "no target \"alcie\"; did you mean alice? (the targets are: bob, alice)"},
             Row{{"Alice", {"alice", "bob"}},
                 "no target \"Alice\"; did you mean alice? (the targets are: alice, bob)"},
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
