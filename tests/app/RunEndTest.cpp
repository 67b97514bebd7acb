// How a run that came to its end ends, from what it met on its way.
#include "RunEnd.h"
#include "ExitStatus.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvanel {
namespace {

TEST(RunEnd, FollowsTheRecordOfTheRun)
{
    LauncherState denied;
    denied.node = "/dev/hidraw3";
    denied.drivability = Drivability::NoAccess;
    denied.error = EACCES;
    const RunRecord nothing;
    const RunRecord driven{true, true, std::nullopt, true};
    const RunRecord onlyDenied{true, false, denied, true};
    const RunRecord drivenAndDenied{true, true, denied, true};
    RunRecord stopLost = onlyDenied;
    stopLost.everyStopWritten = false;

    struct Row {
        const char *what;
        const RunRecord &record;
        bool scripted;
        int status;
        const char *line; // "" for none
    };
    for (const Row &row : {
             Row{"scripted, driven", driven, true, ExitDone, ""},
             Row{"scripted, nothing came", nothing, true, ExitDone,
                 "korvanel: no launcher was seen during the run"},
             Row{"scripted, only one that cannot be driven", onlyDenied, true,
                 ExitNoDrivableLauncher,
                 "korvanel: no launcher could be driven: /dev/hidraw3: you may not open it for "
                 "reading and writing (Permission denied); korvanel --list says what to do"},
             // One launcher driven is a run carried out, whatever else was there.
             Row{"scripted, one driven and one not", drivenAndDenied, true, ExitDone, ""},
             // The window is the user's to watch: an interactive run says nothing of launchers.
             Row{"interactive, nothing came", nothing, false, ExitDone, ""},
             Row{"interactive, only one that cannot be driven", onlyDenied, false, ExitDone, ""},
             // A launcher that may still be moving outweighs everything; its line was said.
             Row{"scripted, a stop lost", stopLost, true, ExitStopNotWritten, ""},
             Row{"interactive, a stop lost", stopLost, false, ExitStopNotWritten, ""},
         }) {
        const RunEnd end = runEnd(row.record, row.scripted);
        EXPECT_EQ(end.status, row.status) << row.what;
        EXPECT_EQ(end.line, row.line) << row.what;
    }
}

} // namespace
} // namespace korvanel
