#include "DeadlineRuns.h"
#include "Tick.h"

#include "Command.h"
#include "RunWindow.h"
#include "RunningWindow.h"
#include "Stats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <random>

namespace korvanel::bench {

ReferenceRun referenceRun(int durationMs)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(korvanel::TickInterval);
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

Summary printReferenceSummaries(const std::vector<ReferenceRun> &runs)
{
    std::vector<double> tick, timer;
    for (const ReferenceRun &run : runs) {
        tick.push_back(run.tickLate);
        timer.push_back(run.timerLate);
    }
    const Summary t = summarize(tick);
    printSummary("reference 50 ms tick", t, "ms");
    printSummary("reference timer lateness", summarize(timer), "ms");
    return t;
}

std::optional<TimedScriptedRun> scriptedRun(int durationMs, std::unique_ptr<hid::HidOs> hidOs)
{
    auto log = std::make_shared<WriteLog>();
    TimePoint deadline{};
    // Runs once the event loop is up, when the window has taken its deadline.
    QTimer::singleShot(0, [&deadline] {
        if (const TwPindle *window = runningWindow())
            deadline = window->Deadline;
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(durationMs + 10000);
    const int code = runWindow(ScriptedRun{std::chrono::milliseconds(durationMs), {Selector::Up}},
                               std::make_unique<TimedHidOs>(std::move(hidOs), log));
    const auto writes = log->entries();
    if (code != 0 || writes.empty() || writes.back().bytes.size() < 2 ||
        writes.back().bytes[1] != CmdStop)
        return std::nullopt;
    return TimedScriptedRun{deadline, writes.back()};
}

std::vector<int> runLengths(int runs)
{
    std::vector<int> lengths = {200, 2000};
    std::mt19937 random(6);
    std::uniform_int_distribution<int> length(200, 2000);
    while (static_cast<int>(lengths.size()) < runs)
        lengths.push_back(length(random));
    lengths.resize(static_cast<std::size_t>(std::max(runs, 0)));
    return lengths;
}

} // namespace korvanel::bench
