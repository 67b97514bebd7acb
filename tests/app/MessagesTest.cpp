// The lines the user reads on standard error for what the HID layer reports.
#include "Messages.h"
#include "Launcher.h"
#include "LauncherList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sstream>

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
             Row{{HidProblem::Kind::InUse, "/dev/hidraw3", "flock", EWOULDBLOCK, 4242, {}},
                 "korvanel: /dev/hidraw3 cannot be driven: in use by process 4242; korvanel "
                 "--list says what to do"},
             Row{{HidProblem::Kind::InUse, "/dev/hidraw3", "flock", EWOULDBLOCK, 0, {}},
                 "korvanel: /dev/hidraw3 cannot be driven: in use by another process; korvanel "
                 "--list says what to do"},
             Row{{HidProblem::Kind::NoUdevDaemon, "", "", 0, 0, {}},
                 "korvanel: no udev daemon is running: following the kernel's device events "
                 "and looking for launchers every 2 s"},
             Row{{HidProblem::Kind::StopNotWritten, "/dev/hidraw1", "write", 0, 0, {}},
                 "korvanel: could not write the stop to the launcher at /dev/hidraw1: it may "
                 "still be moving"},
             Row{{HidProblem::Kind::CommandNotWritten, "/dev/hidraw1", "write", EPIPE, 0, {}},
                 "korvanel: cannot write to the launcher at /dev/hidraw1: Broken pipe; it may "
                 "still be moving"},
             Row{{HidProblem::Kind::CommandsWrittenAgain, "/dev/hidraw1", "write", 0, 0, {}},
                 "korvanel: the launcher at /dev/hidraw1 takes commands again"},
         }) {
        EXPECT_EQ(problemText(row.problem), row.line);
    }
}

// A safety net that could not be put in place names the call and the signal.
TEST(Messages, EndingSetupFailureNamesTheCallAndTheSignal)
{
    EXPECT_EQ(endingSetupFailureText("sigaction", SIGXFSZ, EINVAL),
              "korvanel: cannot make sure the launcher is stopped on every way out: sigaction "
              "(signal SIGXFSZ): Invalid argument");
    EXPECT_EQ(endingSetupFailureText("sigaltstack", 0, ENOMEM),
              "korvanel: cannot make sure the launcher is stopped on every way out: "
              "sigaltstack: Cannot allocate memory");
    // atexit sets no errno: no reason is made up for it.
    EXPECT_EQ(endingSetupFailureText("atexit", 0, 0),
              "korvanel: cannot make sure the launcher is stopped on every way out: atexit");
    EXPECT_EQ(signalPipeFailureText(EMFILE),
              "korvanel: cannot create the signal pipe: Too many open files");
    EXPECT_EQ(windowProgramFailureText("/usr/libexec/korvanel/korvanel-window", ENOENT),
              "korvanel: cannot start the window (/usr/libexec/korvanel/korvanel-window): No "
              "such file or directory");
    // A path is the system's to name: it cannot put a line of its own among ours.
    EXPECT_EQ(windowProgramFailureText("/opt/k\nkorvanel-window", EACCES),
              "korvanel: cannot start the window (/opt/k\\x0akorvanel-window): Permission "
              "denied");
}

// A process names itself as it likes, and the system names the nodes: neither name may set
// the terminal's title or put a line of its own among ours.
TEST(Messages, NamesFromTheSystemCannotDriveTheTerminalOrForgeALine)
{
    const std::string hostile = "\x1b]0;PWN\a\n/dev/x  ok\x9b";
    const std::string escaped = "\\x1b]0;PWN\\x07\\x0a/dev/x  ok\\x9b";
    LauncherState heldByHostile;
    heldByHostile.node = "/dev/hidraw3";
    heldByHostile.drivability = Drivability::InUse;
    heldByHostile.holderPid = 4242;
    heldByHostile.holderName = hostile;
    LauncherState hostileNode;
    hostileNode.node = "/dev/" + hostile;
    hostileNode.drivability = Drivability::NoAccess;
    hostileNode.error = EACCES;
    const auto listOf = [](const LauncherState &state) {
        return launcherListText({{LauncherVendorId, LauncherProductId, {}, state}},
                                [](const ListedLauncher &) { return Calibration::Unknown; });
    };
    struct Row {
        const char *what;
        std::string text;
        bool list; // one line a launcher, what to do indented under it; else a single line
    };
    for (const Row &row : {
             Row{"why", whyNotDrivable(heldByHostile), false},
             Row{"end of a run", undrivenRunText(heldByHostile), false},
             Row{"end of a run, node", undrivenRunText(hostileNode), false},
             Row{"--list", listOf(heldByHostile), true},
             Row{"--list, node", listOf(hostileNode), true},
             Row{"no access",
                 problemText({HidProblem::Kind::NoAccess, hostileNode.node, "open", EACCES, 0, {}}),
                 false},
             Row{"in use",
                 problemText(
                     {HidProblem::Kind::InUse, hostileNode.node, "flock", EWOULDBLOCK, 7, {}}),
                 false},
             Row{"in use, holder",
                 problemText(
                     {HidProblem::Kind::InUse, "/dev/hidraw3", "flock", EWOULDBLOCK, 7, hostile}),
                 false},
             Row{"stop",
                 problemText(
                     {HidProblem::Kind::StopNotWritten, hostileNode.node, "write", EIO, 0, {}}),
                 false},
         }) {
        EXPECT_NE(row.text.find(escaped), std::string::npos)
            << row.what << ": " << testing::PrintToString(row.text);
        // Control characters are escaped; but for the ends of lines, none of ours has any.
        EXPECT_TRUE(std::none_of(row.text.begin(), row.text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && c != '\n') || byte == 0x7f || byte == 0x9b;
        })) << row.what;
        std::istringstream lines(row.text);
        std::string line;
        int unindented = 0;
        while (std::getline(lines, line))
            unindented += line.rfind("  ", 0) != 0;
        EXPECT_EQ(unindented, 1) << row.what << ": " << testing::PrintToString(row.text);
        if (!row.list) {
            EXPECT_EQ(row.text.find('\n'), std::string::npos) << row.what;
        }
    }
}

} // namespace
} // namespace korvanel
