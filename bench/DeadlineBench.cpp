// Deadline accuracy: scripted runs of 200 to 2000 ms through the whole program (runWindow) on
// the fake HID system with the real clock, and how late the stop report is written after the
// run's deadline. Each run alternates with a reference run in the same process: a bare precise
// 50 ms timer checking the same rule against the same deadline, and a single-shot timer due at
// the deadline itself (how late this event loop is on this machine right now).
#include "BenchArgs.h"
#include "DeadlineRuns.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "Stats.h"

#include <QApplication>

#include <cstdio>
#include <optional>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

// Milliseconds from the run's deadline to the stop report's write, with a launcher on the fake
// HID system; nothing when the run wrote no stop.
std::optional<double> programRun(int durationMs)
{
    test::FakeHidOs fake;
    fake.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    const auto run = scriptedRun(durationMs, fake.share());
    if (!run)
        return std::nullopt;
    return millisecondsBetween(run->deadline, run->stop.at);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const std::vector<int> durations =
        runLengths(static_cast<int>(numberOption(argc, argv, "--runs", 24)));

    programRun(0); // the first window pays for fonts and the platform plugin
    std::vector<double> program;
    std::vector<ReferenceRun> references;
    int failed = 0;
    std::printf("run length ms: korvanel late ms / reference tick late ms\n");
    for (const int d : durations) {
        const ReferenceRun ref = referenceRun(d);
        references.push_back(ref);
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
    printSummary("korvanel stop write", p, "ms");
    const Summary t = printReferenceSummaries(references);
    std::printf("median ratio korvanel/reference tick %.2f, worst %.2f ms against goal 55 ms\n",
                t.median > 0 ? p.median / t.median : 0.0, p.worst);
    if (failed > 0)
        std::printf("runs without a stop report: %d\n", failed);
    return failed == 0 ? 0 : 1;
}
