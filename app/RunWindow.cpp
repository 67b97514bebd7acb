#include "RunWindow.h"

#include "DetectableAutoRepeat.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Messages.h"
#include "RunEnd.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>
#include <unistd.h>

namespace korvanel {

int runWindow(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
              int *endingSignalOut)
{
    useDetectableAutoRepeat();
    const bool scripted = run.has_value();
    int status = 0;
    {
        TwPindle wPindle(std::move(run), std::move(hidOs));
        wPindle.onProblem = [](const hid::HidProblem &problem) {
            sayOnStderr(problemText(problem));
        };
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
            const RunEnd end = runEnd(wPindle.runRecord(), scripted);
            if (!end.line.empty())
                sayOnStderr(end.line);
            status = end.status;
        }
    }
    if (endingSignalOut)
        *endingSignalOut = caughtEndingSignal();
    return status;
}

} // namespace korvanel
