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
    case Drivability::Failed:
        return problemText({HidProblem::Kind::NotOpened, state.node, "open", state.error, 0, {}});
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
    // A run opens the launcher, so it knows whether another process holds it.
    if (row.state.drivability != Drivability::Drivable &&
        row.state.drivability != Drivability::HolderUnknown) {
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
            "korvanel: /dev/hidraw0 cannot be driven: its node cannot be opened (No such file or "
            "directory)"},
        // The korvanel on the session bus holds it: what it is, and how to reach or end it.
        Row{"ServedByTheService",
            {"/dev/hidraw0", Drivability::Served, 0, 4242, "korvanel", ReportShape::Launcher,
             BusFront::Service},
            "Launcher: served by korvanel",
            "Launcher at /dev/hidraw0 served by korvanel (process 4242, korvanel --service).\n"
            "Actions are handed to it; the window and the timed form take the launcher over\n"
            "from it. To end the service: systemctl --user stop korvanel, or kill 4242.",
            "served by korvanel (process 4242, korvanel --service)",
            "Actions are handed to it; the window and the timed form take the launcher over\n"
            "from it. To end the service: systemctl --user stop korvanel, or kill 4242.\n",
            "korvanel: no launcher could be driven: /dev/hidraw0: served by korvanel (process "
            "4242, korvanel --service); korvanel --list says what to do",
            ""},
        Row{"ServedByTheWindow",
            {"/dev/hidraw0", Drivability::Served, 0, 77, "korvanel-window", ReportShape::Launcher,
             BusFront::Window},
            "Launcher: served by korvanel",
            "Launcher at /dev/hidraw0 served by korvanel (process 77, the window).\n"
            "Actions are handed to that window; closing the window lets the launcher go.",
            "served by korvanel (process 77, the window)",
            "Actions are handed to that window; closing the window lets the launcher go.\n",
            "korvanel: no launcher could be driven: /dev/hidraw0: served by korvanel (process 77, "
            "the window); korvanel --list says what to do",
            ""},
        // Only --list finds this: it looks at the node without opening it.
        Row{"HolderUnknown",
            {"/dev/hidraw0", Drivability::HolderUnknown, EACCES, 0, {}},
            "Launcher: perhaps ready",
            "Launcher at /dev/hidraw0 can be driven unless another program holds it: korvanel "
            "cannot tell, as the lock table (/proc/locks) cannot be read (Permission denied).",
            "can be driven unless another program holds it: korvanel cannot tell, as the lock "
            "table (/proc/locks) cannot be read (Permission denied)",
            "",
            "",
            ""}),
    [](const testing::TestParamInfo<Row> &row) { return std::string(row.param.name); });

// A device with the launcher's IDs and another's reports: --list says what shows it, and
// offers nothing to do (the light and a run never see one).
TEST(StateWords, NotALauncherSaysWhatShowsIt)
{
    struct ShapeRow {
        ReportShape shape;
        const char *verdict;
    };
    for (const ShapeRow &row : {
             ShapeRow{ReportShape::Numbered, "not a launcher (it numbers its reports)"},
             ShapeRow{ReportShape::NoCommandReport,
                      "not a launcher (it has no output report for a command)"},
             ShapeRow{ReportShape::NoInputReport, "not a launcher (it has no input report)"},
             ShapeRow{ReportShape::ShortInputReport,
                      "not a launcher (its input report has no room for the end stops)"},
         }) {
        LauncherState state{"/dev/hidraw0", Drivability::NotALauncher, 0, 0, {}};
        state.shape = row.shape;
        EXPECT_EQ(verdictText(state), row.verdict);
        EXPECT_EQ(whatToDoAbout(state), "") << row.verdict;
    }
}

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

// Where the launcher points, as the light's text ends: whole degrees, rounded to the nearest.
TEST(PositionWords, WholeDegreesOrHowToFindThem)
{
    struct Case {
        std::optional<Position> position;
        const char *text;
    };
    for (const Case &row : {
             Case{std::nullopt, "Position unknown: press H to find it."},
             Case{Position{112.4, 9.5}, "pan 112\u00b0, tilt 10\u00b0"},
             Case{Position{0, 0}, "pan 0\u00b0, tilt 0\u00b0"},
             Case{Position{0.49, 44.6}, "pan 0\u00b0, tilt 45\u00b0"},
             Case{Position{359.5, 179.49}, "pan 360\u00b0, tilt 179\u00b0"},
         }) {
        EXPECT_EQ(positionText(row.position), row.text);
    }
}

// What H, 1 to 9 and S say: the same phrase as a sentence on the light and as a line on the
// terminal.
TEST(PositionWords, TheKeysSayTheSameOnTheLightAndTheTerminal)
{
    struct Said {
        std::string phrase;
        const char *light;
        const char *terminal;
    };
    for (const Said &row : {
             Said{
                 targetSavedUnreadText({"alice", 112.3, 10},
                                       "/c/korvanel.conf: cannot be read: Permission denied"),
                 "Target alice saved: pan 112.3\u00b0, tilt 10\u00b0, but the settings cannot be "
                 "read back: /c/korvanel.conf: cannot be read: Permission denied; 1 to 9 keep the "
                 "targets they had.",
                 "korvanel: target alice saved: pan 112.3\u00b0, tilt 10\u00b0, but the settings "
                 "cannot be read back: /c/korvanel.conf: cannot be read: Permission denied; 1 to 9 "
                 "keep the targets they had"},
             Said{aimNeedsCalibrationText(),
                  "Aiming needs the launcher's travel times, and it is not calibrated: run "
                  "korvanel --calibrate first.",
                  "korvanel: aiming needs the launcher's travel times, and it is not calibrated: "
                  "run korvanel --calibrate first"},
             Said{targetsUnusableText("/c/korvanel.conf: span/pan_degrees: \"x\" is not a number"),
                  "The targets cannot be used, as the settings cannot be read: /c/korvanel.conf: "
                  "span/pan_degrees: \"x\" is not a number.",
                  "korvanel: the targets cannot be used, as the settings cannot be read: "
                  "/c/korvanel.conf: span/pan_degrees: \"x\" is not a number"},
             Said{saveNeedsPositionText(),
                  "Where the launcher points is not known yet: press H to find it, then S to save "
                  "it.",
                  "korvanel: where the launcher points is not known yet: press H to find it, then "
                  "S to save it"},
             Said{targetSavedText({"alice", 112.3, 10}),
                  "Target alice saved: pan 112.3\u00b0, tilt 10\u00b0.",
                  "korvanel: target alice saved: pan 112.3\u00b0, tilt 10\u00b0"},
             Said{targetNotSavedText("/c/korvanel.conf: cannot be written: its folder is not "
                                     "writable"),
                  "The target was not saved: /c/korvanel.conf: cannot be written: its folder is "
                  "not writable.",
                  "korvanel: the target was not saved: /c/korvanel.conf: cannot be written: its "
                  "folder is not writable"},
             // A reason that ends with a question keeps it.
             Said{keyActionFailedText(
                      'H', runFaultReason({RunFailure::EndStopNeverShowed, 0, CmdLeft, {}})),
                  "Key H: the left end stop never showed; is the launcher blocked, or are its end "
                  "stops not working? The launcher is stopped.",
                  "korvanel: key H: the left end stop never showed; is the launcher blocked, or "
                  "are its end stops not working? The launcher is stopped"},
             // A bound that came from the travel times may be too short for a slower launcher.
             Said{keyActionFailedText(
                      'H', runFaultReason(
                               {RunFailure::EndStopNeverShowed, 0, CmdLeft | CmdDown, {}, true})),
                  "Key H: the left and lower end stops never showed in the time its calibration "
                  "allows; is the launcher blocked, or are its end stops not working? If it has "
                  "got slower, korvanel --calibrate measures it again. The launcher is stopped.",
                  "korvanel: key H: the left and lower end stops never showed in the time its "
                  "calibration allows; is the launcher blocked, or are its end stops not "
                  "working? If it has got slower, korvanel --calibrate measures it again. The "
                  "launcher is stopped"},
             Said{keyActionFailedText(
                      '1',
                      runFaultReason({RunFailure::EndStopTooEarly, 0, CmdRight, {}, false, 107.6})),
                  "Key 1: the right end stop showed where the launcher was reckoned at 108 "
                  "degrees, too far from it; is that end stop sticking? If the launcher has got "
                  "faster, korvanel --calibrate measures it again. The launcher is stopped.",
                  "korvanel: key 1: the right end stop showed where the launcher was reckoned at "
                  "108 degrees, too far from it; is that end stop sticking? If the launcher has "
                  "got faster, korvanel --calibrate measures it again. The launcher is stopped"},
             Said{runFaultReason({RunFailure::NotFromStop, 0, CmdUp, {}}),
                  "The travel towards the upper end stop did not start on the opposite end stop, "
                  "which let go; its end stops are not working. The calibration is not kept, and "
                  "the launcher is stopped.",
                  "korvanel: the travel towards the upper end stop did not start on the opposite "
                  "end stop, which let go; its end stops are not working. The calibration is not "
                  "kept, and the launcher is stopped"},
             Said{keyActionFailedText('3', runFaultReason({RunFailure::Deadline, 0, CmdStop, {}})),
                  "Key 3: took longer than it can when all goes well; the launcher is stopped.",
                  "korvanel: key 3: took longer than it can when all goes well; the launcher is "
                  "stopped"},
         }) {
        EXPECT_EQ(noteSentence(row.phrase), row.light);
        EXPECT_EQ(programLine(row.phrase), row.terminal);
    }
    EXPECT_EQ(noteSentence("is it blocked?"), "Is it blocked?") << "a question is a sentence";
}

} // namespace
} // namespace korvanel
