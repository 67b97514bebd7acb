#include "RunWindow.h"

#include "DetectableAutoRepeat.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Messages.h"
#include "Options.h"
#include "RunEnd.h"
#include "SettingsFile.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "TargetTable.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace korvanel {

namespace {

// What a kind of run adds to the window: before the event loop (`prepare`, which may queue
// work behind the controller's first scan), and how a run that came to its end ends.
struct RunPlan {
    std::function<void(TwPindle &)> prepare;
    std::function<RunEnd(const TwPindle &)> end;
};

int runPlanned(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
               const RunPlan &plan, int *endingSignalOut)
{
    useDetectableAutoRepeat();
    int status = 0;
    {
        TwPindle wPindle(std::move(run), std::move(hidOs));
        wPindle.onProblem = [](const hid::HidProblem &problem) {
            sayOnStderr(problemText(problem));
        };
        plan.prepare(wPindle);
        // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
        // the launcher first. Closing an already closed window changes nothing.
        SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
        QObject::connect(&signalCatcher, &SignalCatcher::caught, &wPindle,
                         [&wPindle](int) { wPindle.close(); });
        // Qt itself calls exit() when the display goes away; this exit handler then stops the
        // launchers. Registered late, so it runs before those registered earlier.
        installLastResortExitHandler();
        wPindle.show();
        status = QApplication::exec();
        // A run ended by a signal ends as that signal ends it; only a finished run reports.
        if (status == ExitDone && caughtEndingSignal() == 0) {
            const RunEnd end = plan.end(wPindle);
            if (!end.line.empty())
                sayOnStderr(end.line);
            status = end.status;
        }
    }
    if (endingSignalOut)
        *endingSignalOut = caughtEndingSignal();
    return status;
}

} // namespace

int runWindow(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
              int *endingSignalOut)
{
    const bool scripted = run.has_value();
    RunPlan plan;
    plan.prepare = [scripted](TwPindle &wPindle) {
        // Queued behind the controller's first scan, so it knows what that scan found. Said
        // only to a terminal: started from a menu, the light says the same.
        if (!scripted && ::isatty(STDERR_FILENO) == 1) {
            QMetaObject::invokeMethod(
                &wPindle,
                [&wPindle] {
                    if (!wPindle.runRecord().launcherSeen)
                        sayOnStderr(waitingForLauncherText());
                },
                Qt::QueuedConnection);
        }
    };
    plan.end = [scripted](const TwPindle &wPindle) {
        return runEnd(wPindle.runRecord(), scripted);
    };
    return runPlanned(std::move(run), std::move(hidOs), plan, endingSignalOut);
}

std::optional<int> printTargets(const ActionSetup &setup)
{
    if (const std::optional<int> error =
            writeOut(stdout, targetTable(setup.positions, setup.file.toStdString())))
        return error;
    return std::nullopt;
}

int runActions(const ActionSetup &setup, std::unique_ptr<hid::HidOs> hidOs, int *endingSignalOut)
{
    bool stdoutFailed = false;
    RunPlan plan;
    plan.prepare = [&setup, &stdoutFailed](TwPindle &wPindle) {
        wPindle.onShowTargets = [&setup, &stdoutFailed] {
            if (printTargets(setup))
                stdoutFailed = true;
        };
        wPindle.carryOut(setup.actions, setup.settings);
        // The first scan has claimed whatever launcher is there: the chain starts on it.
        QMetaObject::invokeMethod(
            &wPindle, [&wPindle] { wPindle.startActions(); }, Qt::QueuedConnection);
    };
    plan.end = [&setup, &stdoutFailed](const TwPindle &wPindle) {
        RunEnd end = actionsRunEnd(wPindle.runRecord(), setup.actions);
        if (end.status != ExitDone)
            return end;
        if (const std::optional<TravelTimes> travel = wPindle.measuredTravel()) {
            if (const auto error = saveTravel(setup.file, *travel))
                return RunEnd{ExitWriteFailed, programLine(error->text())};
        }
        if (stdoutFailed)
            return RunEnd{ExitWriteFailed, writeErrorText(0)};
        return end;
    };
    return runPlanned(std::nullopt, std::move(hidOs), plan, endingSignalOut);
}

} // namespace korvanel
