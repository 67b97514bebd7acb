// Key to report: the time from a key event sent to the window to the write of the output
// report that carries it, on the fake HID system with a launcher claimed. Keys come at random
// moments, so they fall at every phase of the 50 ms tick. The reference is a bare precise
// 50 ms timer started beside the window's: the time from the same key moments to its next
// tick, which is what the design allows.
#include "BenchArgs.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "Stats.h"
#include "Tick.h"
#include "TimedHidOs.h"
#include "Unit1.h"
#include "WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <random>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

using korvanel::TwPindle;

void printHistogram(const char *name, const std::vector<double> &values)
{
    constexpr int Bins = 12; // 5 ms each, the last one open
    std::vector<int> counts(Bins, 0);
    for (const double v : values)
        ++counts[std::min(Bins - 1, std::max(0, static_cast<int>(v / 5)))];
    std::printf("%s\n", name);
    for (int b = 0; b < Bins; ++b) {
        const int percent =
            values.empty()
                ? 0
                : static_cast<int>(100.0 * counts[b] / static_cast<double>(values.size()));
        if (b < Bins - 1)
            std::printf("  %2d-%2d ms %5d  %3d%% %s\n", b * 5, b * 5 + 5, counts[b], percent,
                        std::string(static_cast<std::size_t>(percent), '#').c_str());
        else
            std::printf("  >=%2d ms  %5d  %3d%% %s\n", b * 5, counts[b], percent,
                        std::string(static_cast<std::size_t>(percent), '#').c_str());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const auto samples = static_cast<std::size_t>(numberOption(argc, argv, "--samples", 300));

    test::FakeHidOs fake;
    fake.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    auto log = std::make_shared<WriteLog>();
    TwPindle window({}, std::make_unique<TimedHidOs>(fake.share(), log));
    std::vector<TimePoint> referenceTicks;
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setInterval(korvanel::TickInterval);
    QObject::connect(&reference, &QTimer::timeout,
                     [&referenceTicks] { referenceTicks.push_back(Clock::now()); });
    reference.start();
    window.show();
    if (!test::waitFor([&window] { return window.Device != nullptr; })) {
        std::fprintf(stderr, "key bench: the launcher was not claimed\n");
        return 1;
    }

    std::mt19937 random(6);
    // Pauses over two whole ticks: the key falls at a uniformly random phase of the tick.
    std::uniform_int_distribution<int> pause(0, 99);
    std::vector<TimePoint> keyMoments;
    std::vector<double> latencies;
    bool pressed = false;
    bool waiting = false;
    std::function<void()> nextKey = [&] {
        QTimer::singleShot(pause(random), Qt::PreciseTimer, [&] {
            QKeyEvent key(pressed ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_Up,
                          Qt::NoModifier);
            pressed = !pressed;
            waiting = true;
            keyMoments.push_back(Clock::now());
            QCoreApplication::sendEvent(&window, &key);
        });
    };
    log->setOnWrite([&](const WriteLog::Entry &write) {
        if (!waiting)
            return;
        waiting = false;
        latencies.push_back(millisecondsBetween(keyMoments.back(), write.at));
        if (latencies.size() == samples)
            QCoreApplication::quit();
        else
            nextKey();
    });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(static_cast<int>(samples) * 200 + 5000);
    nextKey();
    if (QApplication::exec() != 0) {
        std::fprintf(stderr, "key bench: %zu of %zu keys reached the launcher\n", latencies.size(),
                     samples);
        return 1;
    }

    std::vector<double> ideal;
    for (const TimePoint key : keyMoments) {
        const auto next = std::upper_bound(referenceTicks.begin(), referenceTicks.end(), key);
        if (next != referenceTicks.end())
            ideal.push_back(millisecondsBetween(key, *next));
    }
    std::printf("key event to output report write (ms)\n");
    const Summary k = summarize(latencies);
    const Summary r = summarize(ideal);
    printSummary("korvanel key to write", k, "ms");
    printSummary("reference next 50 ms tick", r, "ms");
    std::printf("median ratio korvanel/reference %.2f\n", r.median > 0 ? k.median / r.median : 0.0);
    printHistogram("korvanel distribution", latencies);
    printHistogram("reference distribution", ideal);
    return 0;
}
