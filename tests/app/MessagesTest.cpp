// The lines the user reads on standard error for what the HID layer reports.
#include "Messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvanel {
namespace {

using hid::HidProblem;

TEST(Messages, EachProblemIsOneLineNamingWhatTheUserNeeds)
{
    struct Row {
        HidProblem problem;
        const char *line;
    };
    for (const Row &row : {
             Row{{HidProblem::Kind::InUse, "/dev/hidraw3", "flock", EWOULDBLOCK, 4242},
                 "korvanel: /dev/hidraw3 is in use by another program (process 4242); not "
                 "driving it"},
             Row{{HidProblem::Kind::InUse, "/dev/hidraw3", "flock", EWOULDBLOCK, 0},
                 "korvanel: /dev/hidraw3 is in use by another program; not driving it"},
             Row{{HidProblem::Kind::NoUdevDaemon, "", "", 0, 0},
                 "korvanel: no udev daemon is running: following the kernel's device events "
                 "and looking for launchers every 2 s"},
             Row{{HidProblem::Kind::StopNotWritten, "/dev/hidraw1", "write", 0, 0},
                 "korvanel: could not write the stop to the launcher at /dev/hidraw1: it may "
                 "still be moving"},
         }) {
        EXPECT_EQ(problemText(row.problem), row.line);
    }
}

} // namespace
} // namespace korvanel
