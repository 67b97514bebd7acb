// The watch's lines: one a change, everything the CI chose made safe to print.
#include "WatchWords.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// The run that the tests of changes start from. It is returned by value, so a test can alter its
// own copy, as the ones for a missing commit and for control characters do, without touching
// another's.
CiRun failedRun()
{
    CiRun run;
    run.workflowName = "CI";
    run.number = 42;
    // Red even in the rows for a run that passed: those lines get "passed" or "passes" from the
    // kind of the change, not from this colour.
    run.colour = RunColour::Red;
    // Twelve characters, of which the lines show the first seven, 1a2b3c4.
    run.headSha = "1a2b3c4d5e6f";
    // The lines name an author by the first of these two, the email; "alice-gh" is in none of
    // them.
    run.author = {"alice@example.org", "alice-gh"};
    return run;
}

// Each row gives a change and, where there is one, the aiming that came of it, and expects one
// whole line. The names after "by" come from the aiming and not from the run: the run's author is
// alice in every row, yet the rows that blame carl say carl, and the row without an aiming has no
// "by" at all.
TEST(WatchWords, EachChangeInOneLine)
{
    // Comes out as "github:acme/widgets main", the start of each expected line below.
    const std::string place = watchPlaceText({CiKind::GitHub, "acme/widgets"}, "main");
    const CiRun run = failedRun();
    const Author alice = run.author;
    // No second name, only an email, which is enough for the line.
    const Author carl{"carl@example.org", ""};
    CiRun noCommit = run;
    noCommit.headSha.clear();
    using Kind = WatchChange::Kind;
    struct Row {
        WatchChange change;
        // Empty and default are different cases: std::nullopt means no aiming was worked out, as
        // for a run that passed, while Aiming{} is one that found nobody and reads "nobody to
        // blame: no shot".
        std::optional<Aiming> aiming;
        std::string line;
    };
    // In order: the authors to name after "by", those of them that [people] does not have, and the
    // targets with their shots. The second flag, set in this row alone, adds "(no more within
    // max_shots_per_hour)". The counts differ so that both "1 shot" and "2 shots" are seen.
    Aiming two{{alice, carl}, {}, {{"alice", 1}, {"carl", 2}}, false, true, Aiming::Held::No};
    for (const Row &row : {
             // The last member of the change is false here; where it is true, the line says the
             // workflow passed again since and no shot is fired.
             Row{{Kind::Failed, run, {}, false},
                 Aiming{{alice}, {}, {{"alice", 1}}, false, false, Aiming::Held::No},
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "alice@example.org): aiming at alice, 1 shot"},
             Row{{Kind::Failed, run, {}, false},
                 two,
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "alice@example.org, carl@example.org): aiming at alice, 1 shot, then carl, 2 "
                 "shots (no more within max_shots_per_hour)"},
             Row{{Kind::Failed, run, {}, false},
                 Aiming{{carl}, {carl}, {{"desk", 1}}, true, false, Aiming::Held::No},
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "carl@example.org): nobody in [people] for carl@example.org: aiming at desk, 1 "
                 "shot"},
             Row{{Kind::Failed, run, {}, false},
                 Aiming{{carl}, {carl}, {}, false, false, Aiming::Held::No},
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "carl@example.org): nobody in [people] for carl@example.org: no shot"},
             Row{{Kind::Failed, run, {}, false},
                 Aiming{{alice}, {}, {}, false, false, Aiming::Held::OutsideHours},
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "alice@example.org): outside the hours= to fire in, no shot"},
             Row{{Kind::Failed, run, {}, false},
                 Aiming{{alice}, {}, {}, false, false, Aiming::Held::HourCap},
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4 by "
                 "alice@example.org): max_shots_per_hour already fired in the last hour, no "
                 "shot"},
             Row{{Kind::Failed, run, {}, true},
                 std::nullopt,
                 "github:acme/widgets main: \"CI\" run 42 failed (commit 1a2b3c4): passed again "
                 "since, no shot"},
             // Jenkins may name no commit, and a failure no author.
             Row{{Kind::Failed, noCommit, {}, false},
                 Aiming{{alice}, {}, {{"alice", 1}}, false, false, Aiming::Held::No},
                 "github:acme/widgets main: \"CI\" run 42 failed (by alice@example.org): aiming at "
                 "alice, 1 shot"},
             Row{{Kind::Failed, noCommit, {}, false},
                 Aiming{},
                 "github:acme/widgets main: \"CI\" run 42 failed: nobody to blame: no shot"},
             Row{{Kind::Fixed, run, {}, false},
                 std::nullopt,
                 "github:acme/widgets main: \"CI\" run 42 passed: fixed"},
             Row{{Kind::FailingAtStart, run, {}, false},
                 std::nullopt,
                 "github:acme/widgets main: \"CI\" is failing since run 42 (before this watch "
                 "began)"},
             Row{{Kind::PassingAtStart, run, {}, false},
                 std::nullopt,
                 "github:acme/widgets main: \"CI\" passes (run 42)"},
         }) {
        // The optional becomes the pointer the function takes, null for none. It points into
        // `row`, which outlives the call.
        EXPECT_EQ(watchChangeText(place, row.change, row.aiming ? &*row.aiming : nullptr),
                  row.line);
    }
}

// A name, an email or a branch can neither drive the terminal nor forge a second line.
TEST(WatchWords, WhatTheCiChoseIsMadeSafe)
{
    // Control characters are put in each text that comes from outside: workflow, commit, email and
    // branch. A hex escape in C++ takes in all the hex digits that follow it, so "\x1b" has to be
    // followed by something else, here "[" or "]".
    CiRun run = failedRun();
    run.workflowName = "CI\x1b[2J\"";
    // Shorter than the seven characters a line shows, so it is printed whole, as \x0a\x07.
    run.headSha = "\n\x07";
    const Author hostile{"evil\n@example.org\x1b]0;x\x07", ""};
    // The same author is blamed and unknown to [people], so the email is printed in both places
    // and has to be escaped in both.
    const Aiming aiming{{hostile}, {hostile}, {}, false, false, Aiming::Held::No};
    const std::string line = watchChangeText(watchPlaceText({CiKind::GitLab, "g/p"}, "ma\rin"),
                                             {WatchChange::Kind::Failed, run, {}, false}, &aiming);
    // Checked apart from the exact text below, so that a later change of wording cannot carry a
    // raw control character in with it.
    EXPECT_EQ(line.find_first_of("\n\r\x1b\x07"), std::string::npos) << line;
    EXPECT_EQ(line, "gitlab:g/p ma\\x0din: \"CI\\x1b[2J\"\" run 42 failed (commit \\x0a\\x07 by "
                    "evil\\x0a@example.org\\x1b]0;x\\x07): nobody in [people] for "
                    "evil\\x0a@example.org\\x1b]0;x\\x07: no shot");
}

// A failed poll is told as how many failed, why, and how long until the next try.
TEST(WatchWords, PollsThatFailAndWaits)
{
    const std::string place = "github:a/b main";
    using Kind = PollFault::Kind;
    // The fault sets just the members its kind speaks of: a status, seconds, bytes, an address or
    // a detail. 4 << 20 is 4194304 bytes, which reads as 4 MiB.
    struct Row {
        int failures;
        PollFault fault;
        // In seconds. 240 reads "4 min" and 3600 "1 h" with no minutes after it. 3700 is 61
        // minutes and 40 seconds and reads "1 h 2 min", so the odd seconds are not just dropped.
        long long next;
        std::string line;
    };
    for (const Row &row : {
             Row{3,
                 {.kind = Kind::Status, .status = 503},
                 240,
                 "github:a/b main: 3 polls refused (HTTP 503): next try in 4 min"},
             Row{1,
                 {.kind = Kind::TimedOut, .seconds = 20},
                 10,
                 "github:a/b main: 1 poll refused (no whole answer within 20 s): next try in "
                 "10 s"},
             Row{2,
                 {.kind = Kind::TooLarge, .bytes = 4 << 20},
                 3700,
                 "github:a/b main: 2 polls refused (an answer larger than 4 MiB, cut off): next "
                 "try in 1 h 2 min"},
             Row{1,
                 {.kind = Kind::MovedAway, .where = "http://127.0.0.2/\x1b\n"},
                 3600,
                 "github:a/b main: 1 poll refused (the CI moved to http://127.0.0.2/\\x1b\\x0a, "
                 "another origin, not followed): next try in 1 h"},
             Row{1,
                 {.kind = Kind::NoAnswer, .detail = "Connection refused"},
                 60,
                 "github:a/b main: 1 poll refused (no answer: Connection refused): next try in 1 "
                 "min"},
         }) {
        EXPECT_EQ(pollFailedText(place, row.failures, row.fault, row.next), row.line);
    }
    // 59 is the last value below a minute and stays in seconds, where 60 above turns into "1 min".
    EXPECT_EQ(nextPollText(place, 59), "github:a/b main: next poll in 59 s");
    // Unlike the 503 above, a 401 gets a hint about the token and no time for a next try.
    EXPECT_EQ(ciRefusedText(place, 401),
              "github:a/b main: the CI refuses the watch (HTTP 401, not authorised: is the token "
              "right, and still valid?)");
}

} // namespace
} // namespace korvanel
