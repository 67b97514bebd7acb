// How a run that came to its end ends, from what it met on its way.
#include "RunEnd.h"
#include "ExitStatus.h"
#include "SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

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
    RunRecord driven;
    driven.launcherDriven = true;
    RunRecord onlyDenied;
    onlyDenied.lastUndrivable = denied;
    RunRecord drivenAndDenied = driven;
    drivenAndDenied.lastUndrivable = denied;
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

// A chain of actions is done only when every action came to its end; each way it may not is
// its own status and line.
TEST(RunEnd, ActionsAreDoneOnlyWhenEveryActionCameToItsEnd)
{
    const std::vector<PlannedAction> actions{Home{}, AimAt{120.5, 10}, Fire{2}};
    RunRecord driven;
    driven.launcherDriven = true;
    RunRecord done = driven;
    done.actionsDone = true;
    RunRecord homingFailed = driven;
    homingFailed.actionFault = RunFault{RunFailure::EndStopNeverShowed, 0, CmdLeft | CmdDown, {}};
    RunRecord aimLate = driven;
    aimLate.actionFault = RunFault{RunFailure::Deadline, 1, CmdStop, {}};
    RunRecord lost = driven;
    lost.launcherLostDuringActions = true;
    RunRecord closed = driven;
    RunRecord none;
    RunRecord denied;
    denied.lastUndrivable = LauncherState{"/dev/hidraw3", Drivability::NoAccess, EACCES, 0, {}};
    RunRecord stopLost = homingFailed;
    stopLost.everyStopWritten = false;

    struct Row {
        const char *what;
        const RunRecord &record;
        int status;
        const char *line;
    };
    for (const Row &row : {
             Row{"done", done, ExitDone, ""},
             Row{"homing found no stop", homingFailed, ExitActionUnfinished,
                 "korvanel: --home: the left and lower end stops never showed; is the launcher "
                 "blocked, or are its end stops not working? The launcher is stopped"},
             Row{"an aim past its deadline", aimLate, ExitActionUnfinished,
                 "korvanel: --aim 120.5,10: took longer than it can when all goes well; the "
                 "launcher is stopped"},
             Row{"the launcher went away", lost, ExitNoLauncher,
                 "korvanel: the launcher went away before the actions were done"},
             Row{"the window closed first", closed, ExitActionUnfinished,
                 "korvanel: the window was closed before the actions were done; the launcher "
                 "is stopped"},
             Row{"no launcher", none, ExitNoLauncher,
                 "korvanel: no launcher found; plug one in, then try again (korvanel --list "
                 "says what korvanel sees)"},
             Row{"only one that cannot be driven", denied, ExitNoDrivableLauncher,
                 "korvanel: no launcher could be driven: /dev/hidraw3: you may not open it for "
                 "reading and writing (Permission denied); korvanel --list says what to do"},
             Row{"a stop lost outweighs the fault", stopLost, ExitStopNotWritten, ""},
         }) {
        const RunEnd end = actionsRunEnd(row.record, actions);
        EXPECT_EQ(end.status, row.status) << row.what;
        EXPECT_EQ(end.line, row.line) << row.what;
    }
}

// A calibration that came to its end keeps its times under its launcher's port and says where,
// on standard output; a file that cannot take them fails the chain with the times in its line,
// so they can be put in by hand, and the file as it was.
TEST(RunEnd, ACalibrationSaysWhereItKeptItsTimesOrGivesThemWhenItCannot)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder that is a plain file: no settings can be written under it, even by root.
    QFile notAFolder(dir.filePath("plain"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const TravelTimes measured{6300ms, 6100ms, 1200ms, 1000ms};
    const std::string times = "right_ms=6300 left_ms=6100 up_ms=1200 down_ms=1000";
    RunRecord done;
    done.launcherDriven = true;
    done.actionsDone = true;

    struct Row {
        const char *what;
        QString file;
        std::string port;
        int status;
        std::string line;
        std::string kept;
    };
    const QString own = dir.filePath("own.conf"), plain = dir.filePath("plain.conf");
    const QString unkept = dir.filePath("plain/korvanel.conf");
    for (const Row &row : {
             Row{"its port's own", own, "usb-1-2", ExitDone, "",
                 "Calibrated: " + times + ", kept in " + own.toStdString() +
                     " under [travel usb-1-2]"},
             Row{"no port", plain, "", ExitDone, "",
                 "Calibrated: " + times + ", kept in " + plain.toStdString() + " under [travel]"},
             Row{"cannot be kept", unkept, "usb-1-2", ExitWriteFailed,
                 "korvanel: " + unkept.toStdString() +
                     ": cannot create its folder: Not a directory; the times measured, to put "
                     "under [travel usb-1-2] by hand: " +
                     times,
                 ""},
         }) {
        ActionSetup setup;
        setup.actions = {Calibrate{}};
        setup.file = row.file;
        setup.port = row.port;
        const RunEnd end = chainRunEnd(setup, done, measured);
        EXPECT_EQ(end.status, row.status) << row.what;
        EXPECT_EQ(end.line, row.line) << row.what;
        EXPECT_EQ(end.kept, row.kept) << row.what;
        if (row.status != ExitDone)
            continue;
        // Kept where the line says: the section an aim on that launcher reads.
        const auto read = readKnownPositions(row.file);
        ASSERT_TRUE(std::holds_alternative<KnownPositions>(read)) << row.what;
        EXPECT_EQ(travelFor(std::get<KnownPositions>(read), row.port, true), measured) << row.what;
        if (!row.port.empty()) {
            EXPECT_EQ(std::get<KnownPositions>(read).travel, std::nullopt) << row.what;
        }
    }
    // A chain that measured nothing keeps and says nothing.
    ActionSetup homing;
    homing.actions = {Home{}};
    homing.file = dir.filePath("untouched.conf");
    const RunEnd end = chainRunEnd(homing, done, std::nullopt);
    EXPECT_EQ(end.status, ExitDone);
    EXPECT_EQ(end.kept, "");
    EXPECT_FALSE(QFile::exists(homing.file));
}

} // namespace
} // namespace korvanel
