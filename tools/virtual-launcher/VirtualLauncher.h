#pragma once

#include "EventLog.h"
#include "LauncherModel.h"
#include "Options.h"
#include "UhidDevice.h"

#include <chrono>
#include <optional>
#include <vector>

namespace korvanel::vlauncher {

// The launcher's life: plugs and unplugs on schedule, answers the kernel, moves the model and
// sends an input report every period while the kernel has the device started.
class VirtualLauncher {
  public:
    // `signalFd` (a signalfd) delivers SIGINT and SIGTERM, which end the run, SIGUSR1,
    // which unplugs the device or plugs it in again, and SIGUSR2, which logs the position.
    VirtualLauncher(const Options &options, EventLog &log, int signalFd);

    // Until the lifetime ends or a signal comes; throws std::system_error on uhid failures.
    void run();

  private:
    using Clock = std::chrono::steady_clock;
    enum class Action { Plug, Unplug, End };
    struct Planned {
        Clock::time_point at;
        Action action;
    };

    bool runDuePlans(Clock::time_point now); // false once the lifetime is over
    std::optional<Clock::time_point> nextWake() const;
    bool handleSignal(); // false when the signal ends the run
    void plug();
    void unplug();
    void handle(const uhid_event &event);
    void handleOutput(const std::uint8_t *data, std::size_t size, const char *via);
    void sendInput();
    // pan and tilt in steps and as percentages of their spans.
    EventLog::Fields positionFields(Time at) const;
    // `fields`, then the input report and the position.
    EventLog::Fields withState(EventLog::Fields fields, Time at) const;
    void logExit(EventLog::Fields fields);

    Options options_;
    EventLog &log_;
    int signalFd_;
    UhidDevice uhid_;
    LauncherModel model_;
    std::vector<Planned> plan_; // in time order
    bool plugged_ = false;
    bool started_ = false;
    Clock::time_point nextReport_;
    InputReport lastLogged_{};
    bool inputLogged_ = false;
    std::array<std::uint8_t, ReportSize> lastOutput_{};
};

} // namespace korvanel::vlauncher
