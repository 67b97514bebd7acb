#pragma once

#include "Dispatch.h"

namespace korvanel {

// Replaces the process with korvanel-window, given the same `argv` (argv[0] too, so that its
// lines and its window still say korvanel). It is looked for beside this program (the build
// tree), then in the libexec folder of the prefix this program was installed in, then in the
// one it was built for. Returns only when none could be started: the errno of the last exec
// tried, with `lastPath` (if given) where that was.
int execWindow(char **argv, std::string *lastPath = nullptr);
// The same for `program` (korvanel-window, korvanel-watch), looked for in the same places.
int execProgram(const char *program, char **argv, std::string *lastPath = nullptr);
// Replaces the process with korvanel-watch, given the same `argv`; when it cannot be started,
// says why and returns ExitArgumentError (an installation without it cannot watch).
int startWatch(char **argv);

// The runs of Dispatch.h that need Qt Gui, each by execWindow. A caught SIGINT, SIGTERM or
// SIGHUP starts nothing: the process ends by it. When the window cannot be started, its line
// is said and the run ends with ExitNoDisplay (ExitArgumentError for a bad argument, its line
// said first).
WindowRuns windowByExec(char **argv);

// The installed korvanel: everything that needs no Qt Gui here, the rest in korvanel-window.
int commandLineMain(int argc, char **argv, const MakeHidOs &makeHidOs);

} // namespace korvanel
