#include "RunWindow.h"

#include "ActionService.h"
#include "DetectableAutoRepeat.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Messages.h"
#include "Options.h"
#include "RunEnd.h"
#include "SafetyNetLines.h"
#include "SessionBus.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "StdoutText.h"
#include "TargetTable.h"
#include "TimedTurn.h"
#include "Unit1.h"
#include "WindowService.h"

#include <QApplication>
#include <QDBusConnection>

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
    bool serve = false; // other programs drive through the window, when the bus name is free
};

// The window serves the session bus, when one is named and nobody else serves korvanel's
// name there.
std::unique_ptr<ActionService> serveOnSessionBus(TwPindle &wPindle)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!sessionBusNamed(environment))
        return nullptr;
    return serveThrough(wPindle, QDBusConnection::sessionBus(), environment);
}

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
        std::unique_ptr<ActionService> service = plan.serve ? serveOnSessionBus(wPindle) : nullptr;
        // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
        // the launcher first. Closing an already closed window changes nothing.
        SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
        QObject::connect(&signalCatcher, &SignalCatcher::caught, &wPindle,
                         [&wPindle](int) { wPindle.close(); });
        if (signalCatcher.pipeError() != 0)
            sayOnStderr(signalPipeFailureText(signalCatcher.pipeError()));
        // Qt itself calls exit() when the display goes away; this exit handler then stops the
        // launchers. Registered late, so it runs before those registered earlier.
        const std::optional<EndingSetupFailure> noExitHandler = installLastResortExitHandler();
        sayEndingSetupFailure(signalCatcher.handlerFailure());
        sayEndingSetupFailure(noExitHandler);
        wPindle.show();
        status = QApplication::exec();
        // The window has closed and stopped the launcher: a caller hears of it, then the name
        // goes.
        if (service) {
            wPindle.onShownChanged = nullptr;
            service->end();
        }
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
    // Its own, before its window is made and its time begins to count.
    if (scripted && !takeTurnFromService()) {
        if (endingSignalOut)
            *endingSignalOut = caughtEndingSignal();
        return ExitDone;
    }
    RunPlan plan;
    plan.prepare = [scripted](TwPindle &wPindle) {
        const bool toTerminal = ::isatty(STDERR_FILENO) == 1;
        if (!scripted) {
            // What H, 1 to 9 and S say is on the light too: a terminal hears it, a menu's
            // journal is spared.
            if (toTerminal)
                wPindle.onKeyLine = [](const std::string &line) { sayOnStderr(line); };
            // Without the settings H still homes; 1 to 9 and S then say why they cannot.
            const auto read = readKnownPositionsFile(QProcessEnvironment::systemEnvironment());
            if (const auto *known = std::get_if<KnownPositionsFile>(&read)) {
                wPindle.setKnownPositions(known->positions, known->file);
            } else {
                const SettingsError &problem = std::get<SettingsError>(read);
                sayOnStderr(programLine(targetsUnusableText(settingsErrorText(problem))));
                wPindle.setSettingsProblem(problem);
            }
        }
        // Queued behind the controller's first scan, so it knows what that scan found. Said
        // only to a terminal: started from a menu, the light says the same.
        if (!scripted && toTerminal) {
            QMetaObject::invokeMethod(
                &wPindle,
                [&wPindle] {
                    if (!wPindle.runRecord().launcherSeen())
                        sayOnStderr(waitingForLauncherText());
                },
                Qt::QueuedConnection);
        }
    };
    plan.end = [scripted](const TwPindle &wPindle) {
        return runEnd(wPindle.runRecord(), scripted);
    };
    plan.serve = !scripted;
    return runPlanned(std::move(run), std::move(hidOs), plan, endingSignalOut);
}

int runActions(const ActionSetup &setup, std::unique_ptr<hid::HidOs> hidOs, int *endingSignalOut)
{
    RunPlan plan;
    plan.prepare = [&setup](TwPindle &wPindle) {
        // The table goes out behind the stop that ended the action before it, on a writer that
        // never holds up the launcher; a calibration earlier in the chain shows its times.
        wPindle.onShowTargets = [&setup, &wPindle] {
            const std::optional<TravelTimes> measured = wPindle.measuredTravel();
            const TravelLine travel =
                measured ? TravelLine{setup.port, measured}
                         : travelLineOf(setup.positions, setup.port, setup.onlyLauncher);
            // The status line makes room for the table, which may go to the same terminal.
            StderrLines::status({}, false);
            writeOnStdout(
                targetTable(setup.positions, {travel}, pathBytes(setup.file).toStdString()));
        };
        wPindle.carryOut(setup.actions, setup.settings, setup.given);
        // What the chain is doing, on a terminal's status line; nothing in a file or a pipe.
        // Not while the table is still on its way, so it is not drawn into the table.
        wPindle.onActivity = [](const std::string &activity, bool newStage) {
            if (!activity.empty() && stdoutWaiting())
                return;
            StderrLines::status(activity, newStage);
        };
        // The first scan has claimed whatever launcher is there: the chain starts on it.
        QMetaObject::invokeMethod(
            &wPindle, [&wPindle] { wPindle.startActions(); }, Qt::QueuedConnection);
    };
    plan.end = [&setup](const TwPindle &wPindle) {
        const RunEnd end = chainRunEnd(setup, wPindle.runRecord(), wPindle.measuredTravel());
        if (!end.kept.empty())
            writeOnStdout(end.kept + '\n');
        // The launcher is stopped: now the run may wait for its output, but a signal still
        // ends it at once.
        const std::optional<int> outputError =
            drainStdout([] { return caughtEndingSignal() != 0; });
        if (end.status != ExitDone)
            return end;
        if (outputError && *outputError != 0)
            return RunEnd{ExitWriteFailed, writeErrorText(*outputError)};
        return end;
    };
    // A launcher chosen is the only one the chain sees: no other is opened or written to.
    return runPlanned(std::nullopt, hid::keptTo(std::move(hidOs), setup.only), plan,
                      endingSignalOut);
}

} // namespace korvanel
