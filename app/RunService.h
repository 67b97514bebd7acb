#pragma once

#include "FilteredHidOs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvanel {

// korvanel --service: no window and no display. It claims and drives the launcher over
// `hidOs` as the window does and serves the session bus until SIGINT, SIGTERM or SIGHUP, which
// stop the launcher before the process ends by that signal, or given `idleExit`, until it has
// not been needed for that long (IdleWait), when it ends with 0. Given `only`, it drives that
// launcher alone, whenever it is plugged in. It lends the launcher to a window or a timed run
// started meanwhile, and finds it anew over `makeHidOs` when they are done. Returns the exit
// status: 17 when it cannot serve or loses the bus (its line said, after the stop), 14 when a
// stop never went out.
int runService(const char *programPath,
               const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
               const std::optional<hid::DeviceMatch> &only = std::nullopt,
               std::optional<std::chrono::seconds> idleExit = std::nullopt);

} // namespace korvanel
