#pragma once

#include "Capabilities.h"
#include "HidHandle.h"
#include "ReportHandOver.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace korvanel::hid {

// How long the input reader sleeps in a wait for a report, or before trying again after a
// failure; the name it has always had.
inline constexpr std::chrono::milliseconds DevThreadSleepTime{100};

// The input reader of one claimed device: a thread reading through a handle of its own and
// handing each report, report-ID byte first, to the GUI thread.
class HidReader {
  public:
    using Opener = std::function<std::unique_ptr<HidHandle>()>;

    // Opens the reader's handle through `open` and starts the thread. `open` gives nothing
    // when the node cannot be opened now; the thread then tries again a slice later. `wake` is
    // called from the thread whenever a report waits to be taken from handOver().
    HidReader(Opener open, const Capabilities &caps, std::function<void()> wake);
    // Stops and joins the thread; no report is handed over afterwards.
    ~HidReader();

    HidReader(const HidReader &) = delete;
    HidReader &operator=(const HidReader &) = delete;

    // Shared, so the GUI thread can finish a report whose handler destroyed this reader.
    const std::shared_ptr<ReportHandOver> &handOver() const { return handOver_; }

  private:
    static void run(ReportHandOver &handOver, const Opener &open, const Capabilities &caps,
                    std::unique_ptr<HidHandle> handle);

    std::shared_ptr<ReportHandOver> handOver_;
    std::thread thread_;
};

} // namespace korvanel::hid
