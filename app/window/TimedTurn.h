#pragma once

namespace korvanel {

// Before a timed run makes its window: the launcher from the korvanel --service that holds it
// on the session bus (LauncherLoan.h), once an action it carries out for another program has
// ended, which is said once. The service takes it back when this process has left the bus,
// however it ends. Nothing is asked of a window, or of a program that is no korvanel: the run
// then finds the launcher as it is. False when a signal ended the wait: nothing was sent, and
// the run ends by that signal.
bool takeTurnFromService();

} // namespace korvanel
