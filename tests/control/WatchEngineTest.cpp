// The watch's transitions: which polls fire, at whom, and how often.
#include "WatchEngine.h"
#include "WatchAim.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using Kind = WatchChange::Kind;
using std::chrono::seconds;
// Short names keep the table rows readable. Red and Green are verdicts a workflow can keep; the
// other two leave its colour alone.
constexpr auto Red = RunColour::Red;
constexpr auto Green = RunColour::Green;
// A run that ended without a verdict, such as a cancelled one. It must neither fire nor count as
// green.
constexpr auto Grey = RunColour::Uncoloured;
constexpr auto Going = RunColour::Unfinished;

// Builds a run whose fields follow from its id: run 42 has head "sha42" and author login "dev42",
// so a test can tell which run a value came from. The number equals the id, so both give the same
// order. The workflowName is the same for all these runs, which leaves `workflow` as the field
// that tells two workflows apart. A higher attempt with the same id stands for a re-run.
CiRun run(std::uint64_t id, RunColour colour, std::uint64_t attempt = 1,
          const char *workflow = "ci")
{
    CiRun made;
    made.workflow = workflow;
    made.workflowName = "CI";
    made.id = id;
    made.number = id;
    made.attempt = attempt;
    made.colour = colour;
    made.headSha = "sha" + std::to_string(id);
    made.author = {"dev" + std::to_string(id) + "@example.org", "dev" + std::to_string(id)};
    return made;
}

// A change as the tables write it: its kind and the id of its run.
struct Seen {
    Kind kind;
    std::uint64_t id;
    // Lets EXPECT_EQ compare whole vectors, so the order of the changes is checked as well as
    // their content.
    bool operator==(const Seen &) const = default;
};

// Reduces what the engine returned to what the tables write. Changes with fixedSince set are left
// out, so an empty expected list means there was no other change, not that the engine returned
// nothing.
std::vector<Seen> seen(const std::vector<WatchChange> &changes)
{
    std::vector<Seen> out;
    for (const WatchChange &change : changes)
        if (!change.fixedSince)
            out.push_back({change.kind, change.run.id});
    return out;
}

// Each row is a watch's polls, newest run first as the CIs list them, and what each poll
// shows.
TEST(WatchEngine, FiresOnlyWhenAWorkflowGoesRed)
{
    struct Row {
        const char *what;
        // The outer index is the poll: changes[i] is what polls[i] must yield, with an empty list
        // for a poll that shows nothing.
        std::vector<std::vector<CiRun>> polls;
        std::vector<std::vector<Seen>> changes;
    };
    // Polls list the newest run first, but changes are expected oldest first: the poll {43 red, 42
    // green} after a red 41 gives Fixed 42, then Failed 43. The first poll that shows a colour is
    // a baseline and yields one change at most for the workflow: {41 red, 40 green} gives just
    // FailingAtStart 41.
    for (const Row &row : {
             Row{"a failure already there at start is never fired at",
                 {{run(41, Red), run(40, Green)}, {run(41, Red)}, {run(41, Red)}},
                 {{{Kind::FailingAtStart, 41}}, {}, {}}},
             Row{"green to red fires once; the same run again changes nothing",
                 {{run(41, Green)}, {run(42, Red), run(41, Green)}, {run(42, Red)}},
                 {{{Kind::PassingAtStart, 41}}, {{Kind::Failed, 42}}, {}}},
             Row{"red to red does not fire; red to green is fixed",
                 {{run(41, Green)}, {run(42, Red)}, {run(43, Red), run(42, Red)}, {run(44, Green)}},
                 {{{Kind::PassingAtStart, 41}}, {{Kind::Failed, 42}}, {}, {{Kind::Fixed, 44}}}},
             Row{"a cancelled run leaves the colour as it was",
                 {{run(41, Green)},
                  {run(42, Grey)},
                  {run(43, Red)},
                  {run(44, Grey)},
                  {run(45, Red)}},
                 {{{Kind::PassingAtStart, 41}}, {}, {{Kind::Failed, 43}}, {}, {}}},
             Row{"a run still going says nothing until it ends",
                 {{run(41, Green)}, {run(42, Going), run(41, Green)}, {run(42, Red)}},
                 {{{Kind::PassingAtStart, 41}}, {}, {{Kind::Failed, 42}}}},
             Row{"a re-run that passes makes it green again, and one that fails again is red "
                 "to red",
                 {{run(41, Green)},
                  {run(42, Red)},
                  {run(42, Going, 2)},
                  {run(42, Green, 2)},
                  {run(43, Red)},
                  {run(43, Red, 2)}},
                 {{{Kind::PassingAtStart, 41}},
                  {{Kind::Failed, 42}},
                  {},
                  {{Kind::Fixed, 42}},
                  {{Kind::Failed, 43}},
                  {}}},
             Row{"no run at all, then red after the watch began, fires",
                 {{}, {run(42, Red)}},
                 {{}, {{Kind::Failed, 42}}}},
             Row{"a baseline of cancelled runs only is no colour: red after it fires",
                 {{run(41, Grey)}, {run(42, Red)}},
                 {{}, {{Kind::Failed, 42}}}},
             Row{"the baseline is the newest coloured run, past a cancelled one",
                 {{run(42, Grey), run(41, Red)}, {run(43, Red)}},
                 {{{Kind::FailingAtStart, 41}}, {}}},
             Row{"an older run seen later changes nothing",
                 {{run(41, Green)}, {run(43, Red)}, {run(42, Green), run(43, Red)}},
                 {{{Kind::PassingAtStart, 41}}, {{Kind::Failed, 43}}, {}}},
             Row{"green then red in one poll: the red is fired at",
                 {{run(41, Red)}, {run(43, Red), run(42, Green)}},
                 {{{Kind::FailingAtStart, 41}}, {{Kind::Fixed, 42}, {Kind::Failed, 43}}}},
             Row{"red then green in one poll: fixed, and the mended failure is not fired at",
                 {{run(41, Green)}, {run(43, Green), run(42, Red)}},
                 {{{Kind::PassingAtStart, 41}}, {{Kind::Fixed, 43}}}},
         }) {
        // A new engine for each row, because the first poll an engine takes sets the baseline; one
        // carried over would judge the next row's first poll against old colours.
        WatchEngine engine;
        // Guards the indexing of row.changes below. A mismatch ends the whole test, not just the
        // row.
        ASSERT_EQ(row.polls.size(), row.changes.size()) << row.what;
        // The polls must be taken in order, since each is judged against the colours the earlier
        // ones left behind.
        for (std::size_t poll = 0; poll < row.polls.size(); ++poll)
            EXPECT_EQ(seen(engine.take(row.polls[poll])), row.changes[poll])
                << row.what << ", poll " << poll + 1;
    }
}

TEST(WatchEngine, EachWorkflowHasItsOwnColour)
{
    WatchEngine engine;
    // Both workflows get a baseline from the same poll. The changes come in order of run id, 40
    // before 41, although the poll lists 41 first.
    EXPECT_EQ(seen(engine.take({run(41, Red, 1, "lint"), run(40, Green, 1, "ci")})),
              (std::vector<Seen>{{Kind::PassingAtStart, 40}, {Kind::FailingAtStart, 41}}));
    // lint stays red: no fire; ci goes red: fire.
    EXPECT_EQ(seen(engine.take({run(43, Red, 1, "lint"), run(42, Red, 1, "ci")})),
              (std::vector<Seen>{{Kind::Failed, 42}}));
}

// A failure carries the head of the last green run, so that the commits since then can be told
// from older ones.
TEST(WatchEngine, AFailureKnowsTheLastGreenHead)
{
    WatchEngine engine;
    engine.take({run(40, Green)});
    // The cancelled run comes between the green and the red one. It must not move the green head,
    // so the failure below names sha40 and not sha41.
    engine.take({run(41, Grey)});
    const std::vector<WatchChange> changes = engine.take({run(42, Red)});
    // An assertion rather than an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes.front().greenSha, "sha40");
    EXPECT_EQ(changes.front().run.author.email, "dev42@example.org");
}

// The CIs put their word in different places: the GitHub rows use status and conclusion, the
// GitLab rows the status alone, the Jenkins rows the conclusion alone. Words are matched exactly,
// letter case included.
TEST(RunColour, EachCisWordsAndNoOthers)
{
    struct Row {
        CiKind kind;
        const char *status;
        const char *conclusion;
        // No value means the words are not known, which is kept apart from Uncoloured, a known
        // ending without a verdict.
        std::optional<RunColour> colour;
    };
    // Some rows differ by little on purpose. "cancelled" is GitHub's spelling and "canceled"
    // GitLab's, and neither is taken for the other CI. An empty conclusion is a run still going
    // for Jenkins, but unknown for a GitHub run that says it is completed.
    for (const Row &row : {
             Row{CiKind::GitHub, "completed", "failure", Red},
             Row{CiKind::GitHub, "completed", "timed_out", Red},
             Row{CiKind::GitHub, "completed", "startup_failure", Red},
             Row{CiKind::GitHub, "completed", "success", Green},
             Row{CiKind::GitHub, "completed", "cancelled", Grey},
             Row{CiKind::GitHub, "completed", "action_required", Grey},
             Row{CiKind::GitHub, "in_progress", "", Going},
             Row{CiKind::GitHub, "completed", "Success", std::nullopt},
             Row{CiKind::GitHub, "completed", "", std::nullopt},
             Row{CiKind::GitHub, "done", "success", std::nullopt},
             Row{CiKind::GitLab, "failed", "", Red},
             Row{CiKind::GitLab, "success", "", Green},
             Row{CiKind::GitLab, "canceled", "", Grey},
             Row{CiKind::GitLab, "manual", "", Grey},
             Row{CiKind::GitLab, "running", "", Going},
             Row{CiKind::GitLab, "cancelled", "", std::nullopt},
             Row{CiKind::Jenkins, "", "FAILURE", Red},
             Row{CiKind::Jenkins, "", "UNSTABLE", Red},
             Row{CiKind::Jenkins, "", "SUCCESS", Green},
             Row{CiKind::Jenkins, "", "ABORTED", Grey},
             Row{CiKind::Jenkins, "", "NOT_BUILT", Grey},
             Row{CiKind::Jenkins, "", "", Going},
             Row{CiKind::Jenkins, "", "failure", std::nullopt},
         }) {
        EXPECT_EQ(runColour(row.kind, row.status, row.conclusion), row.colour)
            << row.status << "/" << row.conclusion;
    }
}

// Sets just the people and the fallback; the other rules keep their defaults, and the tests below
// count on a default of one shot for each target.
WatchRules rulesWith(std::vector<Person> people, std::string fallback = {})
{
    WatchRules rules;
    rules.people = std::move(people);
    rules.fallback = std::move(fallback);
    return rules;
}

// Her login is not in Team and her address differs from it in letter case, so she can be found by
// email alone, ignoring case.
const Author Alice{"Alice@Example.org", "alice-gh"};
// Has no email, so the login is the one way to find him.
const Author Bob{"", "bob-gh"};
// Neither his email nor his login is in Team, which makes him the unmapped author.
const Author Carl{"carl@example.org", "carl"};
const Author Dependabot{"49699333+dependabot[bot]@users.noreply.github.com", "dependabot[bot]"};
// The first field holds an email or a login, the second the target to aim at.
const std::vector<Person> Team{{"alice@example.org", "alice"}, {"bob-gh", "bob"}};

TEST(WatchAim, PeopleAreFoundByEmailThenLoginElseTheFallbackElseNobody)
{
    struct Row {
        const char *what;
        WatchRules rules;
        std::vector<Author> blamed;
        std::vector<Shot> shots;
        std::vector<Author> unmapped;
    };
    // Where the fallback is used it comes after the mapped targets: Carl is blamed before Alice,
    // yet "alice" is shot at first and "desk" last. The unmapped authors keep the order they were
    // blamed in, and are listed with or without a fallback.
    for (const Row &row : {
             Row{"by email, in any letter case", rulesWith(Team), {Alice}, {{"alice", 1}}, {}},
             Row{"by login", rulesWith(Team), {Bob}, {{"bob", 1}}, {}},
             Row{"unmapped, no fallback: nobody", rulesWith(Team), {Carl}, {}, {Carl}},
             Row{"unmapped: the fallback", rulesWith(Team, "desk"), {Carl}, {{"desk", 1}}, {Carl}},
             Row{"several, the fallback once for the unmapped",
                 rulesWith(Team, "desk"),
                 {Carl, Alice, Author{"x@y.org", ""}},
                 {{"alice", 1}, {"desk", 1}},
                 {Carl, Author{"x@y.org", ""}}},
             Row{"two people with one target: one aim",
                 rulesWith({{"alice@example.org", "t"}, {"bob-gh", "t"}}),
                 {Alice, Bob},
                 {{"t", 1}},
                 {}},
         }) {
        // A new ledger for each row, so shots counted in one row cannot use up the hour of the
        // next.
        ShotLedger ledger;
        const Aiming aiming = aimFor(row.rules, row.blamed, 0, seconds(0), ledger);
        EXPECT_EQ(aiming.shots, row.shots) << row.what;
        EXPECT_EQ(aiming.unmapped, row.unmapped) << row.what;
        // Holds even for the row with no shots at all: having nobody to aim at is not the same as
        // being held back.
        EXPECT_EQ(aiming.held, Aiming::Held::No) << row.what;
    }
}

TEST(WatchAim, BlameAllLeavesBotsOutAndCountsEachPersonOnce)
{
    WatchRules rules;
    // The cap applies after bots and repeats are gone. The second Alice takes no place, so Bob
    // gets the second one and Carl is the person left out.
    rules.maxPeople = 2;
    const Author AliceAgain{"alice@example.ORG", ""};
    EXPECT_EQ(
        blamedAuthors(rules, {Dependabot, Alice, Author{"", "web-flow"}, AliceAgain, Bob, Carl}),
        (std::vector<Author>{Alice, Bob}));
    // Raised well above the number of authors, so that the cap cannot be what drops one. The first
    // is a bot by its email alone, as its login is empty; the second shows that a noreply address
    // by itself does not make a bot.
    rules.maxPeople = 9;
    EXPECT_EQ(blamedAuthors(rules, {Author{"1+someone[bot]@users.noreply.github.com", ""},
                                    Author{"12+carl@users.noreply.github.com", "carl"}}),
              (std::vector<Author>{Author{"12+carl@users.noreply.github.com", "carl"}}));
}

TEST(WatchAim, TheHourCapCountsOverEveryTransition)
{
    WatchRules rules = rulesWith(Team);
    rules.shots = 2;
    rules.maxShotsPerHour = 5;
    // One ledger for all the calls below, because the cap is about their sum.
    ShotLedger ledger;
    // 2 + 2 shots, then 1 of the next 2, then none until an hour after the first.
    EXPECT_EQ(aimFor(rules, {Alice}, 0, seconds(0), ledger).shots,
              (std::vector<Shot>{{"alice", 2}}));
    EXPECT_EQ(aimFor(rules, {Bob}, 0, seconds(60), ledger).shots, (std::vector<Shot>{{"bob", 2}}));
    // Four of five shots are spent, so one is left. Alice, blamed first, gets it, and Bob is not
    // listed with zero shots.
    const Aiming cut = aimFor(rules, {Alice, Bob}, 0, seconds(120), ledger);
    EXPECT_EQ(cut.shots, (std::vector<Shot>{{"alice", 1}}));
    EXPECT_TRUE(cut.cut);
    // One second short of the hour, the shots from second 0 still count, so all five are spent.
    const Aiming held = aimFor(rules, {Alice}, 0, seconds(3599), ledger);
    EXPECT_EQ(held.held, Aiming::Held::HourCap);
    EXPECT_TRUE(held.shots.empty());
    // Now the two shots from second 0 have dropped out. Three remain, and two more just fit under
    // five.
    EXPECT_EQ(aimFor(rules, {Bob}, 0, seconds(3600), ledger).shots,
              (std::vector<Shot>{{"bob", 2}}));
    // 0 is no cap at all.
    rules.maxShotsPerHour = 0;
    // All at the same moment, so no shot can grow old between calls and make room.
    for (int transition = 0; transition < 60; ++transition)
        EXPECT_EQ(aimFor(rules, {Alice}, 0, seconds(4000), ledger).shots.size(), 1U);
}

TEST(WatchAim, OutsideTheHoursNothingIsFiredAndNothingCounted)
{
    WatchRules rules = rulesWith(Team);
    // With a cap of one, a held call that was counted by mistake would use up the hour and make
    // the last check fail.
    rules.maxShotsPerHour = 1;
    rules.hours = parseWatchHours("Mon-Fri 09:00-18:00");
    ShotLedger ledger;
    // Minutes since Monday 00:00: 5 * 1440 + 720 = 7920.
    const int saturdayNoon = 5 * 24 * 60 + 12 * 60;
    const Aiming held = aimFor(rules, {Alice}, saturdayNoon, seconds(0), ledger);
    EXPECT_EQ(held.held, Aiming::Held::OutsideHours);
    EXPECT_TRUE(held.shots.empty());
    // Monday 10:00 by the week's clock, one second later by the ledger's. The two times are
    // separate arguments and need not agree.
    EXPECT_EQ(aimFor(rules, {Alice}, 10 * 60, seconds(1), ledger).shots,
              (std::vector<Shot>{{"alice", 1}}));
}

} // namespace
} // namespace korvanel
