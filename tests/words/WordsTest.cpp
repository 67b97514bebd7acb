// Each state of a launcher, in the words of every place that says it: the status light, the
// --list line and the lines on standard error. All come from LauncherWords, so they say the
// same thing the same way.
#include "LauncherWords.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvanel {
namespace {

using hid::HidProblem;

const std::string AccessAdvice =
    "Install korvanel's udev rule, 70-korvanel.rules (the package and cmake --install\n"
    "put it in place), then apply it:\n"
    "  sudo udevadm control --reload-rules\n"
    "  sudo udevadm trigger --subsystem-match=hidraw\n"
    "or unplug the launcher and plug it in again. The rule is for the user at the\n"
    "machine itself; for other users see the README.\n";

struct Row {
    const char *name;
    LauncherState state;
    const char *lightName;
    std::string lightText;
    std::string verdict; // after the node and the IDs in --list
    std::string advice;  // the lines --list indents under it
    std::string runEnd;  // the last line of a scripted run that drove nothing but this
    std::string opened;  // the line when the window finds it so; "" for none
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// The line the window prints when the HID layer finds the launcher so, if it says one.
std::string openedLine(const LauncherState &state)
{
    switch (state.drivability) {
    case Drivability::NoAccess:
        return problemText({HidProblem::Kind::NoAccess, state.node, "open", state.error, 0, {}});
    case Drivability::InUse:
        return problemText({HidProblem::Kind::InUse, state.node, "flock", EWOULDBLOCK,
                            state.holderPid, state.holderName});
    default:
        return "";
    }
}

class StateWords : public testing::TestWithParam<Row> {};

TEST_P(StateWords, TheLightAndTheTerminalSayTheSame)
{
    const Row &row = GetParam();
    const LightWords light = lightWords(row.state);
    EXPECT_EQ(light.name, row.lightName);
    EXPECT_EQ(light.text, row.lightText);
    EXPECT_EQ(verdictText(row.state), row.verdict);
    EXPECT_EQ(whatToDoAbout(row.state), row.advice);
    if (row.state.drivability != Drivability::Drivable) {
        EXPECT_EQ(undrivenRunText(row.state), row.runEnd);
    }
    EXPECT_EQ(openedLine(row.state), row.opened);
}

INSTANTIATE_TEST_SUITE_P(
    States, StateWords,
    testing::Values(
        Row{"Drivable",
            {"/dev/hidraw0", Drivability::Drivable, 0, 0, {}},
            "Launcher: ready",
            "Launcher at /dev/hidraw0 can be driven.",
            "can be driven",
            "",
            "",
            ""},
        Row{"NoAccess",
            {"/dev/hidraw0", Drivability::NoAccess, EACCES, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: you may not open it for reading and "
            "writing (Permission denied).\n" +
                AccessAdvice.substr(0, AccessAdvice.size() - 1),
            "cannot be driven: you may not open it for reading and writing (Permission denied)",
            AccessAdvice,
            "korvanel: no launcher could be driven: /dev/hidraw0: you may not open it for reading "
            "and writing (Permission denied); korvanel --list says what to do",
            "korvanel: /dev/hidraw0 cannot be driven: you may not open it for reading and writing "
            "(Permission denied); korvanel --list says what to do"},
        // The open's own errno, not a default.
        Row{"NotPermitted",
            {"/dev/hidraw0", Drivability::NoAccess, EPERM, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: you may not open it for reading and "
            "writing (Operation not permitted).\n" +
                AccessAdvice.substr(0, AccessAdvice.size() - 1),
            "cannot be driven: you may not open it for reading and writing (Operation not "
            "permitted)",
            AccessAdvice,
            "korvanel: no launcher could be driven: /dev/hidraw0: you may not open it for reading "
            "and writing (Operation not permitted); korvanel --list says what to do",
            "korvanel: /dev/hidraw0 cannot be driven: you may not open it for reading and writing "
            "(Operation not permitted); korvanel --list says what to do"},
        Row{"InUse",
            {"/dev/hidraw0", Drivability::InUse, 0, 4242, "korvanel"},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: in use by process 4242 (korvanel).\n"
            "End that program to drive the launcher from here.",
            "cannot be driven: in use by process 4242 (korvanel)",
            "End that program to drive the launcher from here.\n",
            "korvanel: no launcher could be driven: /dev/hidraw0: in use by process 4242 "
            "(korvanel); korvanel --list says what to do",
            "korvanel: /dev/hidraw0 cannot be driven: in use by process 4242 (korvanel); "
            "korvanel --list says what to do"},
        Row{"InUseByWhomUnknown",
            {"/dev/hidraw0", Drivability::InUse, 0, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: in use by another process.\n"
            "End that program to drive the launcher from here.",
            "cannot be driven: in use by another process",
            "End that program to drive the launcher from here.\n",
            "korvanel: no launcher could be driven: /dev/hidraw0: in use by another process; "
            "korvanel --list says what to do",
            "korvanel: /dev/hidraw0 cannot be driven: in use by another process; korvanel --list "
            "says what to do"},
        Row{"NoOutputReport",
            {"/dev/hidraw0", Drivability::NoOutputReport, 0, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: it has the launcher's IDs but no output "
            "report, so it cannot take commands.",
            "cannot be driven: it has the launcher's IDs but no output report, so it cannot take "
            "commands",
            "",
            "korvanel: no launcher could be driven: /dev/hidraw0: it has the launcher's IDs but "
            "no output report, so it cannot take commands; korvanel --list says what to do",
            ""},
        Row{"NoDescriptor",
            {"/dev/hidraw0", Drivability::NoDescriptor, EIO, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: its report descriptor cannot be read "
            "(Input/output error).",
            "cannot be driven: its report descriptor cannot be read (Input/output error)",
            "",
            "korvanel: no launcher could be driven: /dev/hidraw0: its report descriptor cannot "
            "be read (Input/output error); korvanel --list says what to do",
            ""},
        Row{"Failed",
            {"/dev/hidraw0", Drivability::Failed, ENOENT, 0, {}},
            "Launcher: cannot drive",
            "Launcher at /dev/hidraw0 cannot be driven: its node cannot be opened (No such file "
            "or directory).",
            "cannot be driven: its node cannot be opened (No such file or directory)",
            "",
            "korvanel: no launcher could be driven: /dev/hidraw0: its node cannot be opened (No "
            "such file or directory); korvanel --list says what to do",
            ""}),
    [](const testing::TestParamInfo<Row> &row) { return std::string(row.param.name); });

// No launcher, and one that did not take a command: the light and the terminal line, again in
// the same words.
TEST(StateWords, NoLauncherAndACommandNotTaken)
{
    const LightWords none = noLauncherLightWords();
    EXPECT_EQ(none.name, "Launcher: none");
    EXPECT_EQ(none.text, "No launcher found; korvanel takes one as soon as it is plugged in.");
    EXPECT_EQ(waitingForLauncherText(),
              "korvanel: no launcher found; korvanel takes one as soon as it is plugged in");

    const LightWords notTaken =
        commandNotTakenLightWords({"/dev/hidraw0", Drivability::Drivable, 0, 0, {}}, EIO);
    EXPECT_EQ(notTaken.name, "Launcher: not answering");
    EXPECT_EQ(notTaken.text, "Cannot write to the launcher at /dev/hidraw0: Input/output "
                             "error; it may still be moving.\n"
                             "korvanel tries again at each tick.");
    EXPECT_EQ(
        problemText({HidProblem::Kind::CommandNotWritten, "/dev/hidraw0", "write", EIO, 0, {}}),
        "korvanel: cannot write to the launcher at /dev/hidraw0: Input/output error; it may "
        "still be moving");
}

// The problems that are no state of a launcher: one line each, naming what failed.
TEST(Messages, ProblemsOfTheHidSystemEachSayWhatFailed)
{
    struct Line {
        HidProblem problem;
        const char *line;
    };
    for (const Line &row : {
             Line{{HidProblem::Kind::NotHeld, "/dev/hidraw3", "flock", ENOLCK, 0, {}},
                  "korvanel: cannot hold /dev/hidraw3 for this korvanel alone: flock: No locks "
                  "available; another program could drive it too"},
             Line{{HidProblem::Kind::NoDeviceList, "", "udev_new", ENOMEM, 0, {}},
                  "korvanel: cannot list the HID devices: udev_new: Cannot allocate memory"},
             Line{{HidProblem::Kind::NoHotplug, "", "udev_monitor_enable_receiving", EPERM, 0, {}},
                  "korvanel: cannot watch for HID devices coming and going: "
                  "udev_monitor_enable_receiving: Operation not permitted"},
             Line{{HidProblem::Kind::NoLastResortStop, "/dev/hidraw3", "", 0, 0, {}},
                  "korvanel: cannot keep a stop ready for the launcher at /dev/hidraw3: should "
                  "korvanel end or pause abruptly, the launcher may keep moving"},
             Line{{HidProblem::Kind::CommandsWrittenAgain, "/dev/hidraw3", "write", 0, 0, {}},
                  "korvanel: the launcher at /dev/hidraw3 takes commands again"},
         }) {
        EXPECT_EQ(problemText(row.problem), row.line);
    }
}

} // namespace
} // namespace korvanel
