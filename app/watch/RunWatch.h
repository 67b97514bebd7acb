#pragma once

#include "Invocation.h"

namespace korvanel {

// korvanel --watch: the settings and the token are read and checked before anything is sent
// (a fault ends with 10 and one line naming the key or the file), then the CI is polled until
// a signal ends the watch (by that signal, after the service it started, if any, has ended)
// or the CI refuses it (18). One line on standard output for each change.
int runWatch(const WatchCi &watch, const char *programPath);

// korvanel-watch's process, which korvanel starts for --watch: the safety nets of the ending
// first (processMain), then the watch its arguments ask for.
int watchMain(int argc, char **argv);

} // namespace korvanel
