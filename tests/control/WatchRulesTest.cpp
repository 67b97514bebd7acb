// The watch's plain rules: when firing is allowed, which hosts plain http may go to, and who
// [people] names.
#include "WatchRules.h"
#include "PollSchedule.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// Minutes in a day, and also the end of a range that runs to 24:00.
constexpr int Day = 24 * 60;
// One bit for each day, Monday lowest: 0x01 is Monday, 0x10 Friday, 0x20 Saturday and 0x40 Sunday.
constexpr std::uint8_t Weekdays = 0x1f;

TEST(WatchHours, ReadsDaysTimesAndBoth)
{
    struct Row {
        const char *text;
        std::optional<WatchHours> hours;
    };
    // Left-out days mean the whole week (0x7f), left-out times the whole day. A day range may wrap
    // past Sunday: Fri-Mon is 0x10 + 0x20 + 0x40 + 0x01 = 0x71. A time range may not, so
    // 18:00-09:00 is refused, as is an empty one. Hours need two digits, and text left over at the
    // end refuses the whole.
    for (const Row &row : {
             Row{"Mon-Fri 09:00-18:00", WatchHours{Weekdays, 9 * 60, 18 * 60}},
             Row{"  mon-FRI\t09:00-18:00 ", WatchHours{Weekdays, 9 * 60, 18 * 60}},
             Row{"Sat,Sun", WatchHours{0x60, 0, Day}},
             Row{"Fri-Mon", WatchHours{0x71, 0, Day}},
             Row{"Mon-Wed,Fri 10:30-24:00", WatchHours{0x17, 10 * 60 + 30, Day}},
             Row{"08:00-12:00", WatchHours{0x7f, 8 * 60, 12 * 60}},
             Row{"Sun", WatchHours{0x40, 0, Day}},
             Row{"", std::nullopt},
             Row{"Monday", std::nullopt},
             Row{"Mon-", std::nullopt},
             Row{"Mon,,Tue", std::nullopt},
             Row{"9:00-18:00", std::nullopt},
             Row{"09:00-09:00", std::nullopt},
             Row{"18:00-09:00", std::nullopt},
             Row{"09:00-24:01", std::nullopt},
             Row{"09:60-10:00", std::nullopt},
             Row{"Mon-Fri 09:00", std::nullopt},
             Row{"Mon-Fri 09:00-18:00 extra", std::nullopt},
         }) {
        EXPECT_EQ(parseWatchHours(row.text), row.hours) << row.text;
    }
}

TEST(WatchHours, FiringIsAllowedWithinTheDaysAndTimes)
{
    const WatchHours office{Weekdays, 9 * 60, 18 * 60};
    struct Row {
        int minuteOfWeek;
        bool within;
    };
    // The start minute is inside and the end minute outside: 540 is allowed, 1079 is the last
    // allowed and 1080 is not.
    for (const Row &row : {
             Row{9 * 60, true},                  // Monday 09:00
             Row{18 * 60 - 1, true},             // Monday 17:59
             Row{18 * 60, false},                // Monday 18:00
             Row{9 * 60 - 1, false},             // Monday 08:59
             Row{4 * Day + 12 * 60, true},       // Friday noon
             Row{5 * Day + 12 * 60, false},      // Saturday noon
             Row{6 * Day + 23 * 60 + 59, false}, // Sunday night
         }) {
        EXPECT_EQ(withinHours(office, row.minuteOfWeek), row.within) << row.minuteOfWeek;
    }
    // Default hours set no limit; this is the last minute of the week.
    EXPECT_TRUE(withinHours(WatchHours{}, 6 * Day + 23 * 60 + 59));
}

TEST(WatchSource, OnlyThisMachineIsLoopback)
{
    // The whole 127 block counts, not just its first address.
    for (const char *host : {"127.0.0.1", "127.0.0.2", "127.255.255.255", "::1", "localhost"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char *host : {"128.0.0.1", "127.0.0", "127.0.0.1.", "127.0.0.256", "127.0.0.-1",
                             "1270.0.0.1", "127.0.0.1x", "localhost.", "localhost.example.org",
                             "::2", "0.0.0.0", "", "10.0.0.1", "127.0.0.01111"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(WatchPeople, TheEmailFirstThenTheLoginWithoutLetterCase)
{
    const std::vector<Person> people{{"alice@example.org", "alice"}, {"bob-gh", "bob"}};
    // The email and the login name different people here, and the email wins.
    EXPECT_EQ(targetOf(people, "ALICE@example.ORG", "bob-gh"), "alice");
    // An email that matches nobody does not end the search; the login is still tried.
    EXPECT_EQ(targetOf(people, "other@example.org", "Bob-GH"), "bob");
    EXPECT_EQ(targetOf(people, "", "bob-gh"), "bob");
    EXPECT_EQ(targetOf(people, "nobody@example.org", "nobody"), std::nullopt);
    // Empty fields match no one.
    EXPECT_EQ(targetOf(people, "", ""), std::nullopt);
}

// The wait before each poll: the interval, a back-off that doubles to 15 minutes and returns
// to the interval at the first good answer, and the CI's own waits.
TEST(PollSchedule, BacksOffAndReturns)
{
    using std::chrono::seconds;
    using End = PollEnd::Kind;
    PollSchedule schedule(seconds(60));
    struct Row {
        PollEnd end;
        seconds wait;
    };
    // The rows share one schedule, so their order matters. The fifth failure would double 480 to
    // 960 and is held at 900. Waits the CI asks for are kept between 1 and 3600 seconds.
    for (const Row &row : {
             Row{{End::Answered}, seconds(60)},
             Row{{End::Failed}, seconds(60)},
             Row{{End::Failed}, seconds(120)},
             Row{{End::Failed}, seconds(240)},
             Row{{End::Failed}, seconds(480)},
             Row{{End::Failed}, seconds(900)},
             Row{{End::Failed}, seconds(900)},
             Row{{End::Answered}, seconds(60)},
             Row{{End::Failed}, seconds(60)},
             Row{{End::RetryAfter, seconds(7)}, seconds(7)},
             Row{{End::RateLimited, seconds(1800)}, seconds(1800)},
             // A reset in the past, or days off, is kept within bounds.
             Row{{End::RateLimited, seconds(-5)}, seconds(1)},
             Row{{End::RateLimited, seconds(86400)}, seconds(3600)},
             Row{{End::Answered}, seconds(60)},
         }) {
        EXPECT_EQ(schedule.after(row.end), row.wait);
    }
    // The last row was answered, which clears the count.
    EXPECT_EQ(schedule.failures(), 0);
    schedule.after({End::Failed});
    schedule.after({End::RetryAfter, seconds(3)});
    // A wait asked for by the CI counts as a failure too, though it sets its own length.
    EXPECT_EQ(schedule.failures(), 2);
    // An interval longer than the back-off's bound still waits the interval.
    PollSchedule slow(seconds(3600));
    // The 900 second bound must not shorten the wait below the interval, and a second failure must
    // not double it.
    EXPECT_EQ(slow.after({End::Failed}), seconds(3600));
    EXPECT_EQ(slow.after({End::Failed}), seconds(3600));
}

} // namespace
} // namespace korvanel
