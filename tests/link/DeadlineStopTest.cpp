// The stop kept beside the event loop: written at its time plus the grace, to a descriptor of
// its own, and never once it has been let go of.
#include "DeadlineStop.h"

#include "LastResortStop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

class DeadlineStopTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe2(ends_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override
    {
        for (const int fd : ends_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // What reached the pipe within `wait`, and when the first byte was there.
    std::vector<std::uint8_t> written(std::chrono::milliseconds wait, TimePoint *when = nullptr)
    {
        std::vector<std::uint8_t> bytes;
        pollfd ready{ends_[0], POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) != 1)
            return bytes;
        if (when)
            *when = Clock::now();
        std::uint8_t buffer[64];
        for (ssize_t n = 0; (n = ::read(ends_[0], buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }

    int ends_[2] = {-1, -1};
    const std::vector<std::uint8_t> stop_{0, 0x20, 0, 0, 0, 0, 0, 0, 0};
};

// Due at its time and the grace after it, even with the caller's descriptor closed by then.
TEST_F(DeadlineStopTest, WritesTheStopAtItsTime)
{
    DeadlineStop deadline;
    const TimePoint at = Clock::now() + 100ms;
    deadline.arm(ends_[1], stop_, at);
    ::close(std::exchange(ends_[1], -1));
    EXPECT_FALSE(deadline.takeWritten()) << "written before its time";

    TimePoint seen;
    EXPECT_EQ(written(2s, &seen), stop_);
    EXPECT_GE(seen, at + DeadlineStopGrace);
    EXPECT_LE(seen, at + DeadlineStopGrace + 40ms);
    const std::optional<TimePoint> went = deadline.takeWritten();
    ASSERT_TRUE(went);
    EXPECT_GE(*went, at + DeadlineStopGrace);
    EXPECT_LE(*went, seen);
    EXPECT_FALSE(deadline.takeWritten()) << "told twice";
}

// Let go of, or replaced by a later end, it writes nothing at the first end's time.
TEST_F(DeadlineStopTest, DisarmedOrReplacedWritesNothingThen)
{
    DeadlineStop deadline;
    deadline.arm(ends_[1], stop_, Clock::now() + 20ms);
    deadline.disarm();
    EXPECT_TRUE(written(200ms).empty()) << "written after it was let go of";
    EXPECT_FALSE(deadline.takeWritten());

    const TimePoint later = Clock::now() + 300ms;
    deadline.arm(ends_[1], stop_, Clock::now() + 20ms);
    deadline.arm(ends_[1], stop_, later);
    TimePoint seen;
    EXPECT_EQ(written(2s, &seen), stop_);
    EXPECT_GE(seen, later + DeadlineStopGrace) << "the end it replaced was kept";
}

// A time already past is written at once; one that disarm() races never follows it.
TEST_F(DeadlineStopTest, NeverWritesAfterDisarmReturns)
{
    DeadlineStop deadline;
    for (int i = 0; i < 2000; ++i) {
        deadline.arm(ends_[1], stop_, Clock::now() - DeadlineStopGrace);
        if (i % 2 != 0)
            std::this_thread::yield();
        deadline.disarm();
        written(0ms);
        deadline.takeWritten();
        // Whatever was written went before disarm() returned.
        ASSERT_TRUE(written(0ms).empty()) << "a stop came after disarm(), round " << i;
    }
    deadline.arm(ends_[1], stop_, Clock::now() - DeadlineStopGrace);
    EXPECT_EQ(written(2s), stop_);
}

// Ctrl+Z: the last resort stopped the launcher, and the process stood still past the end
// kept. Woken again, the deadline writes no stop of its own: the loop goes on from the pause.
TEST_F(DeadlineStopTest, WritesNothingForAMoveThePauseStopped)
{
    DeadlineStop deadline;
    lastResortStop().writeAll();
    deadline.arm(ends_[1], stop_, Clock::now() - DeadlineStopGrace);
    EXPECT_TRUE(written(200ms).empty()) << "a second stop after the pause's";
    EXPECT_FALSE(deadline.takeWritten());
    ASSERT_TRUE(lastResortStop().takeWritten()) << "the pause is the loop's to learn of";

    deadline.arm(ends_[1], stop_, Clock::now() - DeadlineStopGrace);
    EXPECT_EQ(written(2s), stop_) << "once the pause is seen, ends are kept again";

    // The loop may learn of the pause before this thread wakes from it: the pause came after
    // the end was kept all the same.
    deadline.arm(ends_[1], stop_, Clock::now() + 100ms);
    lastResortStop().writeAll();
    ASSERT_TRUE(lastResortStop().takeWritten());
    EXPECT_TRUE(written(400ms).empty()) << "a stop after a pause the loop had already seen";
}

} // namespace
} // namespace korvanel
