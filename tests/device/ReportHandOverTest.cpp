#include "ReportHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace korvanel::hid {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The GUI side of a hand-over, with a reader thread on the other side.
class HandOverTest : public ::testing::Test {
  protected:
    ~HandOverTest() override
    {
        if (reader_.valid() && reader_.wait_for(5s) != std::future_status::ready) {
            // A reader that cannot be released is the fault under test; hanging hides it.
            std::fprintf(stderr, "reader thread still blocked in the hand-over\n");
            std::abort();
        }
    }

    void startReader(std::function<bool(ReportHandOver &)> body)
    {
        reader_ = std::async(std::launch::async, [this, body] { return body(handOver_); });
    }

    // Waits until the reader has offered a report.
    bool waitForWake(int wakes)
    {
        std::unique_lock lock(mutex_);
        return woken_.wait_for(lock, 5s, [&] { return wakes_ >= wakes; });
    }

    bool readerResult()
    {
        EXPECT_EQ(reader_.wait_for(5s), std::future_status::ready);
        return reader_.get();
    }

    bool readerFinished() { return reader_.wait_for(0s) == std::future_status::ready; }

    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    ReportHandOver handOver_{[this] {
        std::lock_guard lock(mutex_);
        ++wakes_;
        woken_.notify_all();
    }};
    std::future<bool> reader_;
};

TEST_F(HandOverTest, ReaderWaitsUntilTheReportIsFinished)
{
    startReader([](ReportHandOver &h) { return h.deliver({0x00, 0x40, 0x00}); });
    ASSERT_TRUE(waitForWake(1));

    const auto report = handOver_.take();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, (Bytes{0x00, 0x40, 0x00}));
    // Taken is not handled: the reader must still be waiting.
    EXPECT_FALSE(readerFinished());
    EXPECT_FALSE(handOver_.take().has_value()) << "a taken report was offered twice";

    handOver_.finish();
    EXPECT_TRUE(readerResult());
}

TEST_F(HandOverTest, ReportsPassOneAfterAnotherInOrder)
{
    startReader(
        [](ReportHandOver &h) { return h.deliver({1}) && h.deliver({2}) && h.deliver({3}); });
    for (std::uint8_t expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(waitForWake(expected));
        const auto report = handOver_.take();
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(*report, Bytes{expected});
        handOver_.finish();
    }
    EXPECT_TRUE(readerResult());
}

TEST_F(HandOverTest, CancelWithAReportWaitingReleasesTheReaderAndWithdrawsIt)
{
    startReader([](ReportHandOver &h) { return h.deliver({0x00, 0x01}); });
    ASSERT_TRUE(waitForWake(1));

    handOver_.cancel();
    EXPECT_FALSE(readerResult());
    EXPECT_FALSE(handOver_.take().has_value());
}

TEST_F(HandOverTest, CancelWhileTheReportIsBeingHandledReleasesTheReader)
{
    startReader([](ReportHandOver &h) { return h.deliver({0x00, 0x01}); });
    ASSERT_TRUE(waitForWake(1));
    ASSERT_TRUE(handOver_.take().has_value());

    // What destroying the device from inside its own data handler does.
    handOver_.cancel();
    EXPECT_FALSE(readerResult());
    handOver_.finish();
    EXPECT_TRUE(handOver_.isCancelled());
}

TEST_F(HandOverTest, NothingIsOfferedAfterCancel)
{
    handOver_.cancel();
    startReader([](ReportHandOver &h) { return h.deliver({0x00, 0x01}); });
    EXPECT_FALSE(readerResult());
    EXPECT_FALSE(handOver_.take().has_value());
    EXPECT_EQ(wakes_, 0);
}

TEST_F(HandOverTest, PauseEndsAtOnceOnCancel)
{
    // A slice far longer than the test's limit: only the cancel can end it in time.
    startReader([](ReportHandOver &h) { return h.pause(std::chrono::hours(1)); });
    handOver_.cancel();
    EXPECT_FALSE(readerResult());
}

TEST_F(HandOverTest, PauseWithoutCancelLastsTheSlice)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(handOver_.pause(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

} // namespace
} // namespace korvanel::hid
