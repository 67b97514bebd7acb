// Hand-over throughput: input reports per second that one reader thread and the GUI thread
// sustain through the window's own data handler, on the fake HID system with a device feeding
// as fast as it is read. The reference, alternating with it in the same run, is a bare thread
// reading the same kind of fake device with no hand-over: the fake's own ceiling.
#include "BenchArgs.h"
#include "Feeder.h"
#include "Launcher.h"
#include "Stats.h"
#include "Unit1.h"
#include "WaitFor.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

using korvanel::TwPindle;

constexpr int PhaseMs = 1000;

// Runs the event loop for one phase; reports per second read from `instance` meanwhile.
double phase(test::FakeHidOs &fake, const std::string &instance)
{
    const std::size_t before = fake.reportsRead(instance);
    const TimePoint start = Clock::now();
    {
        Feeder feeder(fake, instance, std::chrono::microseconds(0));
        QEventLoop loop;
        QTimer::singleShot(PhaseMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(fake.reportsRead(instance) - before) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int phases = static_cast<int>(numberOption(argc, argv, "--phases", 7));

    test::FakeHidOs fake;
    fake.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    TwPindle window({}, fake.share());
    window.show();
    if (!test::waitFor([&window] { return window.Device != nullptr; })) {
        std::fprintf(stderr, "hand-over bench: the launcher was not claimed\n");
        return 1;
    }

    // The reference device and its bare reader. Like the claimed launcher it has a second
    // handle open that is never read (the controller's write handle), which the fake queues
    // every report for too.
    test::FakeHidOs refFake;
    refFake.plug("R", LauncherVendorId, LauncherProductId, 8, 8);
    const hid::HidDeviceInfo info = refFake.enumerate().front();
    const std::unique_ptr<hid::HidHandle> unread = refFake.open(info).handle;
    const std::unique_ptr<hid::HidHandle> bare = refFake.open(info).handle;
    std::atomic<bool> stopBare{false};
    std::thread bareReader([&] {
        std::uint8_t buffer[8];
        while (!stopBare)
            bare->read(buffer, sizeof buffer, std::chrono::milliseconds(20));
    });

    std::vector<double> handOver, reference;
    for (int i = 0; i < phases; ++i) {
        handOver.push_back(phase(fake, "L"));
        reference.push_back(phase(refFake, "R"));
    }
    stopBare = true;
    bareReader.join();

    std::printf("input reports per second, %d phases of %d ms each\n", phases, PhaseMs);
    const Summary h = summarize(handOver);
    const Summary r = summarize(reference);
    printSummary("korvanel reader + GUI thread", h, "reports/s");
    printSummary("reference bare fake reader", r, "reports/s");
    std::printf("korvanel median %.0f/s: %.0f times the launcher's 100/s (slowest phase %.0f "
                "times); %.2f of the bare reader\n",
                h.median, h.median / 100, h.best / 100, h.median / r.median);
    return 0;
}
