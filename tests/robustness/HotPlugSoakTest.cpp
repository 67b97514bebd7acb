// A launcher plugged and unplugged a thousand times under the real window on the fake HID
// system, with input reports flowing from a device thread all along and a key change after
// every arrival and every removal. Run under ASan (LeakSanitizer at exit) and TSan too.
#include "FakeHidOs.h"
#include "HidDevice.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "WaitFor.h"
#include "WindowProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using korvanel::TwPindle;

using namespace korvanel;
using namespace korvanel::test;

constexpr int Cycles = 1000;

// The plugged launcher's reports, about one a millisecond, from a thread of its own. Each
// carries the cycle's marker as its first end-stop byte (bits the tick's rule does not use),
// so the window shows which launcher's reports it has handled.
class ReportStream {
  public:
    explicit ReportStream(FakeHidOs &hid) : hid_(hid), thread_([this] { run(); }) {}

    ~ReportStream()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // From now on the reports go to this instance, which must be plugged in already.
    void follow(const std::string &instance, std::uint8_t marker)
    {
        std::lock_guard lock(mutex_);
        instance_ = instance;
        marker_ = marker;
    }

  private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (
            !changed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopped_; })) {
            if (instance_.empty())
                continue;
            const std::string instance = instance_;
            const std::vector<std::uint8_t> report{marker_, 0x01, 0, 0, 0, 0, 0, 0};
            lock.unlock();
            hid_.feed(instance, report); // an unplugged launcher takes nothing
            lock.lock();
        }
    }

    FakeHidOs &hid_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    std::string instance_;
    std::uint8_t marker_ = 0;
    std::thread thread_;
};

struct Key {
    int qtKey;
    Command command;
};
constexpr std::array<Key, 5> Keys{{{Qt::Key_Up, CmdUp},
                                   {Qt::Key_Down, CmdDown},
                                   {Qt::Key_Left, CmdLeft},
                                   {Qt::Key_Right, CmdRight},
                                   {Qt::Key_Space, CmdFire}}};

class HotPlugSoak : public testing::Test {
  protected:
    HotPlugSoak() { window.onProblem = problems.handler(); }
    // A problem the test did not take with problems.expectProblem() fails it.
    void TearDown() override { problems.expectNoneLeft(); }

    // A joined thread can stay listed for a moment while the kernel finishes its exit; one
    // that was never joined stays for good.
    static bool threadsBackTo(std::size_t count)
    {
        return waitFor([count] { return countEntries("/proc/self/task") == count; },
                       std::chrono::seconds(2));
    }

    // One plug, reports, key press, unplug, key release. Returns early on the first failure.
    void cycle(int i)
    {
        const std::string name = "L" + std::to_string(i);
        const auto marker = static_cast<std::uint8_t>(i % 63 + 1);
        const Key &key = Keys[static_cast<std::size_t>(i) % Keys.size()];

        hid.plug(name, LauncherVendorId, LauncherProductId, 8, 8);
        stream.follow(name, marker);
        hid.notify();
        ASSERT_EQ(statusLight(window), Lime) << "cycle " << i;
        ASSERT_NE(window.Device, nullptr) << "cycle " << i;
        ASSERT_EQ(window.Device->instance(), name);
        ASSERT_TRUE(waitFor([&] { return window.StopByte0() == marker; }))
            << "cycle " << i << ": the new launcher's reports never reached the window";

        std::size_t before = hid.writes().size();
        sendKey(window, QEvent::KeyPress, key.qtKey);
        window.Timer1Timer();
        auto written = writesSince(hid, before);
        ASSERT_EQ(written.size(), 1u) << "cycle " << i;
        EXPECT_EQ(written[0].instance, name);
        EXPECT_EQ(written[0].error, 0);
        ASSERT_EQ(written[0].bytes.size(), 9u);
        EXPECT_EQ(written[0].bytes[1], key.command) << "cycle " << i;

        hid.unplug(name);
        hid.notify();
        ASSERT_EQ(statusLight(window), Red) << "cycle " << i;
        ASSERT_EQ(window.Device, nullptr) << "cycle " << i;
        if (threadsBefore > 0) {
            ASSERT_TRUE(threadsBackTo(threadsBefore))
                << "cycle " << i << ": the reader was not joined on removal; threads "
                << threadNames();
        }

        before = hid.writes().size();
        sendKey(window, QEvent::KeyRelease, key.qtKey);
        window.Timer1Timer();
        QCoreApplication::processEvents(); // a stray report or tick would show here
        ASSERT_TRUE(writesSince(hid, before).empty())
            << "cycle " << i << ": written with no launcher";
    }

    FakeHidOs hid;
    ProblemLog problems; // outlives the window it listens to
    TwPindle window{{}, hid.share()};
    ReportStream stream{hid};
    std::size_t threadsBefore = 0;
};

TEST_F(HotPlugSoak, ThousandCyclesKeepTheLinkRightAndLeakNothing)
{
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    // Qt starts some of its own machinery on first use: count after one whole cycle.
    cycle(0);
    ASSERT_FALSE(HasFatalFailure());
    threadsBefore = countEntries("/proc/self/task");
    const std::size_t fdsBefore = countEntries("/proc/self/fd");

    for (int i = 1; i <= Cycles; ++i) {
        cycle(i);
        ASSERT_FALSE(HasFatalFailure()) << "stopped at cycle " << i;
    }

    EXPECT_EQ(countEntries("/proc/self/fd"), fdsBefore);
    EXPECT_TRUE(threadsBackTo(threadsBefore)) << threadNames();
    EXPECT_EQ(hid.writes().size(), static_cast<std::size_t>(Cycles + 1));
}

} // namespace
