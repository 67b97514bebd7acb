// Deadline accuracy: scripted runs of 200 to 2000 ms through the whole program (RunWindow) on
// the fake HID system with the real clock, and how late the stop report is written after the
// run's deadline. Each run alternates with a reference run in the same process: a bare precise
// 50 ms timer checking the same rule against the same deadline, and a single-shot timer due at
// the deadline itself (how late this event loop is on this machine right now).
#include "BenchArgs.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "RunWindow.h"
#include "Stats.h"
#include "TimedHidOs.h"
#include "Unit1.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <random>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

struct ReferenceRun {
    double tickLate = 0;
    double timerLate = 0;
};

ReferenceRun referenceRun(int durationMs)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(50);
    // As the window does: the timer starts, then the deadline is taken.
    tick.start();
    const TimePoint deadline = Clock::now() + std::chrono::milliseconds(durationMs);
    std::optional<double> tickLate;
    std::optional<double> timerLate;
    const auto quitWhenBoth = [&] {
        if (tickLate && timerLate)
            loop.quit();
    };
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const TimePoint now = Clock::now();
        if (now > deadline) {
            tickLate = millisecondsBetween(deadline, now);
            tick.stop();
            quitWhenBoth();
        }
    });
    QTimer::singleShot(durationMs, Qt::PreciseTimer, &loop, [&] {
        timerLate = millisecondsBetween(deadline, Clock::now());
        quitWhenBoth();
    });
    loop.exec();
    return {*tickLate, *timerLate};
}

// Milliseconds from the run's deadline to the stop report's write; nothing when the run wrote
// no stop.
std::optional<double> programRun(int durationMs)
{
    test::FakeHidOs fake;
    fake.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    auto log = std::make_shared<WriteLog>();
    TimePoint deadline{};
    // Runs once the event loop is up, when the window has taken its deadline.
    QTimer::singleShot(0, [&deadline] { deadline = wPindle->Deadline; });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(durationMs + 10000);
    const int code = RunWindow({std::to_string(durationMs), "up"},
                               std::make_unique<TimedHidOs>(fake.share(), log));
    const auto writes = log->entries();
    if (code != 0 || writes.empty() || writes.back().bytes.size() < 2 ||
        writes.back().bytes[1] != CmdStop)
        return std::nullopt;
    return millisecondsBetween(deadline, writes.back().at);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = static_cast<int>(numberOption(argc, argv, "--runs", 24));
    // Both ends, then lengths drawn over the range, so the deadline falls at every phase of
    // the tick (a length that is a multiple of 50 ms always falls at the same one).
    std::vector<int> durations = {200, 2000};
    std::mt19937 random(6);
    std::uniform_int_distribution<int> length(200, 2000);
    while (static_cast<int>(durations.size()) < runs)
        durations.push_back(length(random));

    programRun(0); // the first window pays for fonts and the platform plugin
    std::vector<double> program, tick, timer;
    int failed = 0;
    std::printf("run length ms: korvanel late ms / reference tick late ms\n");
    for (const int d : durations) {
        const ReferenceRun ref = referenceRun(d);
        tick.push_back(ref.tickLate);
        timer.push_back(ref.timerLate);
        const auto late = programRun(d);
        if (!late) {
            ++failed;
            continue;
        }
        program.push_back(*late);
        std::printf("  %4d: %6.2f / %6.2f\n", d, *late, ref.tickLate);
    }

    std::printf("deadline to stop report, %zu scripted runs of 200 to 2000 ms (ms)\n",
                durations.size());
    const Summary p = summarize(program);
    const Summary t = summarize(tick);
    printSummary("korvanel stop write", p, "ms");
    printSummary("reference 50 ms tick", t, "ms");
    printSummary("reference timer lateness", summarize(timer), "ms");
    std::printf("median ratio korvanel/reference tick %.2f, worst %.2f ms against goal 55 ms\n",
                t.median > 0 ? p.median / t.median : 0.0, p.worst);
    if (failed > 0)
        std::printf("runs without a stop report: %d\n", failed);
    return failed == 0 ? 0 : 1;
}
