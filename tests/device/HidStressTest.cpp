#include "ControllerFixture.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace korvanel::test {
namespace {

using namespace std::chrono_literals;
using hid::HidDevice;

// Feeds every launcher a numbered stream of reports at about 1 kHz until stopped.
class Feeder {
  public:
    Feeder(FakeHidOs &fake, std::vector<std::string> instances)
        : thread_([this, &fake, instances = std::move(instances)] {
              std::uint32_t sequence = 0;
              auto next = std::chrono::steady_clock::now();
              while (!stop_.load()) {
                  ++sequence;
                  for (const auto &instance : instances) {
                      fake.feed(instance, {static_cast<std::uint8_t>(sequence),
                                           static_cast<std::uint8_t>(sequence >> 8),
                                           static_cast<std::uint8_t>(sequence >> 16), 0});
                  }
                  // Paces the stream; it is not a wait for anything.
                  next += 1ms;
                  std::this_thread::sleep_until(next);
              }
          })
    {
    }
    ~Feeder()
    {
        stop_.store(true);
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::uint32_t sequenceOf(const std::uint8_t *data, std::uint16_t size)
{
    return size < 3 ? 0 : data[0] | (data[1] << 8) | (data[2] << 16);
}

using Stress = ControllerFixture;

// Devices are claimed, destroyed from outside and from inside their own handlers, and
// unplugged and replaced, while reports stream in. A report for a destroyed device, a report
// seen twice, a handler off the GUI thread, or a destroy that never returns all fail it.
TEST_F(Stress, HandOverSurvivesDevicesDestroyedAndReplacedUnderLoad)
{
    constexpr int Rounds = 300;
    const std::vector<std::string> launchers = {"l1", "l2", "l3"};
    for (const auto &instance : launchers) {
        plugLauncher(instance);
    }
    fake.plug("spare", LauncherVid, LauncherPid, 8, 8);

    std::set<HidDevice *> live;
    std::map<HidDevice *, std::uint32_t> lastSequence;
    std::size_t delivered = 0;
    std::size_t faults = 0;
    std::size_t selfDestroyed = 0;
    std::size_t othersDestroyed = 0;

    start(false);
    controller->onDeviceData = [&](HidDevice *d, std::uint8_t reportId, const std::uint8_t *data,
                                   std::uint16_t size) {
        ++delivered;
        const std::uint32_t sequence = sequenceOf(data, size);
        if (live.count(d) == 0 || reportId != 0 || QThread::currentThread() != qApp->thread() ||
            sequence <= lastSequence[d]) {
            ++faults;
        }
        lastSequence[d] = sequence;
        // Now and then a handler ends its own device, or another one that may have a report
        // waiting right behind this one.
        if (delivered % 17 == 0) {
            live.erase(d);
            ++selfDestroyed;
            controller->destroy(d);
        } else if (delivered % 13 == 0) {
            for (HidDevice *other : controller->devices()) {
                if (other != d && live.erase(other) > 0) {
                    ++othersDestroyed;
                    controller->destroy(other);
                    break;
                }
            }
        }
    };
    controller->onRemoval = [&](HidDevice *d) {
        if (live.erase(d) > 0) {
            controller->destroy(d);
        }
    };
    runPostedEvents();

    Feeder feeder(fake, {"l1", "l2", "l3", "spare"});
    for (int round = 0; round < Rounds; ++round) {
        while (HidDevice *d = controller->claim(LauncherVid, LauncherPid)) {
            live.insert(d);
            lastSequence[d] = 0;
        }
        const std::size_t before = delivered;
        ASSERT_TRUE(waitFor([&] { return delivered >= before + 3; })) << "round " << round;

        if (round % 10 == 9) {
            // Swap one launcher for another plug of the same device.
            const std::string &instance = launchers[(round / 10) % launchers.size()];
            fake.unplug(instance);
            fake.notify();
            plugLauncher(instance);
            fake.notify();
        }
        // The rest are destroyed from outside, most of them with a report on its way.
        for (HidDevice *d : controller->devices()) {
            if (live.erase(d) > 0) {
                controller->destroy(d);
            }
        }
    }
    // Whatever is still on its way must find nothing to deliver to.
    const std::size_t atEnd = delivered;
    runPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(faults, 0u);
    EXPECT_EQ(delivered, atEnd) << "a report reached a destroyed device";
    EXPECT_GE(delivered, 3u * Rounds);
    EXPECT_GT(selfDestroyed, 0u);
    EXPECT_GT(othersDestroyed, 0u);
}

} // namespace
} // namespace korvanel::test
