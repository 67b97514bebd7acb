// Idle cost with a launcher claimed: the whole program (runWindow) left alone on the fake HID
// system while the launcher sends a report every 10 ms, measured as the process's CPU time
// less the feeding thread's (that is the device, not the program), over a window that starts
// one second in, past start-up. The reference, alternating with it, is the same program left
// alone for the same time with no launcher at all.
#include "BenchArgs.h"
#include "Feeder.h"
#include "Launcher.h"
#include "RunWindow.h"
#include "RunningWindow.h"
#include "Stats.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <optional>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

std::chrono::nanoseconds processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

struct Sample {
    std::chrono::nanoseconds cpu{};
    std::chrono::nanoseconds feederCpu{};
    TimePoint at;
};

// The program's share of one core while left alone for `seconds`.
double idleShare(double seconds, bool withLauncher)
{
    test::FakeHidOs fake;
    std::optional<Feeder> feeder;
    if (withLauncher) {
        fake.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
        feeder.emplace(fake, "L", std::chrono::milliseconds(10));
    }
    const auto sample = [&feeder] {
        return Sample{processCpu(), feeder ? feeder->cpuTime() : std::chrono::nanoseconds(0),
                      Clock::now()};
    };
    Sample first, last;
    const int endMs = 1000 + static_cast<int>(seconds * 1000);
    QTimer::singleShot(1000, [&] { first = sample(); });
    QTimer::singleShot(endMs, [&] {
        last = sample();
        if (TwPindle *window = runningWindow())
            window->close();
    });
    runWindow({}, fake.share());
    const double programCpu =
        std::chrono::duration<double>((last.cpu - first.cpu) - (last.feederCpu - first.feederCpu))
            .count();
    return programCpu / std::chrono::duration<double>(last.at - first.at).count();
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const double seconds = numberOption(argc, argv, "--seconds", 20);
    const int rounds = static_cast<int>(numberOption(argc, argv, "--rounds", 1));

    std::vector<double> claimed, alone;
    for (int round = 0; round < rounds; ++round) {
        claimed.push_back(100 * idleShare(seconds, true));
        alone.push_back(100 * idleShare(seconds, false));
    }
    std::printf("share of one core, %d rounds of %.0f s left alone (percent)\n", rounds, seconds);
    const Summary c = summarize(claimed);
    const Summary a = summarize(alone);
    printSummary("launcher claimed, 100 rep/s", c, "%");
    printSummary("reference: no launcher", a, "%");
    std::printf("claimed median %.3f%% of one core (goal under 2%%), %.2f times the reference\n",
                c.median, a.median > 0 ? c.median / a.median : 0.0);
    return 0;
}
