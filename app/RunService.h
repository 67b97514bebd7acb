#pragma once

#include <memory>

namespace korvanel::hid {
class HidOs;
}

namespace korvanel {

// korvanel --service: no window and no display. It claims and drives the launcher over
// `hidOs` as the window does and serves the session bus until SIGINT, SIGTERM or SIGHUP, which
// stop the launcher before the process ends by that signal. Returns the exit status: 17 when
// it cannot serve (its line said), 14 when a stop never went out.
int runService(const char *programPath, std::unique_ptr<hid::HidOs> hidOs);

} // namespace korvanel
