// Deadline accuracy on a real kernel, as a launcher sees it: scripted runs of 200 to 2000 ms
// through the whole program over the Linux HID services, with the virtual launcher plugged in.
// For each run: when the program wrote the stop report after its deadline (stamped in this
// process), and when the launcher received it (the monotonic stamp of its log, the same clock).
// Each run alternates with the reference run of the host bench in the same process.
//
//   bench_guest_deadline --launcher-log FILE [--runs N]
//
// Run by bench/guest/deadline.sh in the end-to-end guest; FILE is the running launcher's log.
#include "BenchArgs.h"
#include "DeadlineRuns.h"
#include "LauncherHidOs.h"
#include "Stats.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

// Reads the launcher's log as it grows: the stamp, in seconds, of the first stop report
// logged since the last call.
class LauncherLog {
  public:
    explicit LauncherLog(std::string path) : path_(std::move(path)) {}

    std::optional<double> nextStop()
    {
        std::ifstream in(path_);
        in.seekg(offset_);
        std::optional<double> stop;
        std::string line;
        while (std::getline(in, line)) {
            offset_ += static_cast<std::streamoff>(line.size() + 1);
            if (!stop && line.find("\"event\":\"output\"") != std::string::npos &&
                line.find("\"command\":0,") != std::string::npos)
                stop = std::stod(line.substr(line.find(':') + 1));
        }
        return stop;
    }

  private:
    std::string path_;
    std::streamoff offset_ = 0;
};

double stampSeconds(TimePoint t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const std::string logPath = textOption(argc, argv, "--launcher-log", "");
    if (logPath.empty()) {
        std::fprintf(stderr, "usage: bench_guest_deadline --launcher-log FILE [--runs N]\n");
        return 2;
    }
    const std::vector<int> durations =
        runLengths(static_cast<int>(numberOption(argc, argv, "--runs", 24)));
    LauncherLog launcher(logPath);

    scriptedRun(0, launcherHidOs()); // the first window pays for fonts and the platform plugin
    launcher.nextStop();
    std::vector<double> written, received, path;
    std::vector<ReferenceRun> references;
    int failed = 0;
    std::printf("run length ms: written / received by the launcher / reference tick, ms late\n");
    for (const int d : durations) {
        const ReferenceRun ref = referenceRun(d);
        references.push_back(ref);
        const auto run = scriptedRun(d, launcherHidOs());
        const auto stop = launcher.nextStop();
        if (!run || !stop) {
            std::printf("  %4d: no stop report %s\n", d, run ? "received" : "written");
            ++failed;
            continue;
        }
        written.push_back(millisecondsBetween(run->deadline, run->stop.at));
        received.push_back((*stop - stampSeconds(run->deadline)) * 1000.0);
        path.push_back(received.back() - written.back());
        std::printf("  %4d: %7.2f / %7.2f / %7.2f\n", d, written.back(), received.back(),
                    ref.tickLate);
    }

    std::printf("deadline to stop report, %zu scripted runs of 200 to 2000 ms (ms)\n",
                durations.size());
    const Summary r = summarize(received);
    printSummary("korvanel stop write", summarize(written), "ms");
    printSummary("launcher stop received", r, "ms");
    printSummary("write to launcher (kernel)", summarize(path), "ms");
    const Summary t = printReferenceSummaries(references);
    std::printf("received: median ratio to the reference tick %.2f, worst %.2f ms\n",
                t.median > 0 ? r.median / t.median : 0.0, r.worst);
    if (failed > 0)
        std::printf("runs without a stop report: %d\n", failed);
    return failed == 0 ? 0 : 1;
}
