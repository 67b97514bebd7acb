#include "RunService.h"

#include "ActionService.h"
#include "ActivityWords.h"
#include "BusWords.h"
#include "ChainHost.h"
#include "ChoiceWords.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "IdleExit.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "SafetyNetLines.h"
#include "SignalCatcher.h"
#include "StderrLines.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <csignal>
#include <string>
#include <unistd.h>

namespace korvanel {

namespace {

// --idle-exit: looks at the service every IdleLookInterval, and once it has not been needed for
// the whole wait, lets go of the name first, so that a call from then on starts the next
// korvanel; takes what came by the name before that; and once that is answered, ends the loop
// with 0, which lets the launcher go as every end does.
class EndWhenUnneeded {
  public:
    EndWhenUnneeded(std::chrono::seconds after, const ChainHost &host, ActionService &service)
        : wait_(after, Clock::now()), host_(host), service_(service)
    {
        look_.setInterval(IdleLookInterval);
        QObject::connect(&look_, &QTimer::timeout, &look_, [this] { look(); });
        look_.start();
    }

  private:
    ServiceUse use() const
    {
        // Lent: the launcher borrowed from the service by the window or a timed run.
        return {host_.running(), service_.answering(), service_.lent()};
    }

    void look()
    {
        if (!leaving_) {
            if (!wait_.over(use(), Clock::now()))
                return;
            leaving_ = true;
            service_.letGoOfName();
            // What the bus sent here by the name has come by now: it is taken at once, so the
            // launcher is let go a moment after the name, before another korvanel wants it.
            QCoreApplication::processEvents();
        }
        // A call taken on the way out is carried out and answered first.
        if (!inUse(use()))
            QCoreApplication::exit(0);
    }

    IdleWait wait_;
    const ChainHost &host_;
    ActionService &service_;
    QTimer look_;
    bool leaving_ = false;
};

} // namespace

int runService(const char *programPath,
               const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
               const std::optional<hid::DeviceMatch> &only,
               std::optional<std::chrono::seconds> idleExit)
{
    std::string path = programPath;
    char *argv[] = {path.data(), nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);

    // A launcher chosen is the only one served: no other is opened or written to.
    ChainHost host([&makeHidOs, &only] { return hid::keptTo(makeHidOs(), only); });
    host.onProblem = [](const hid::HidProblem &problem) { sayOnStderr(problemText(problem)); };
    ActionService::Front front;
    front.start = [&host](const ActionSetup &setup, std::function<void(const ChainEnd &)> done) {
        host.start(setup.actions, setup.settings, std::move(done), setup.given);
    };
    front.stop = [&host](StoppedBy by) { host.stop(by); };
    front.hold = [&host](bool held) { host.hold(held); };
    front.busy = [&host] { return host.running(); };
    front.activity = [&host] {
        return host.stage() ? activityText(host.given(), *host.stage()) : std::string();
    };
    front.launcher = [&host] { return shownLightWords(host.shown()).name; };
    front.position = [&host] { return host.position(); };
    front.launchers = [&host] { return host.launchers(); };
    front.only = only;
    front.lend = [&host](StoppedBy by) { return host.lend(by); };
    front.takeBack = [&host] { host.takeBack(); };
    front.choiceNeeded = serviceChoiceNeededText;
    front.say = [](const std::string &line) { sayOnStderr(line); };
    // With no bus there is no caller: the running chain has stopped, and the service ends.
    front.busGone = [] { QCoreApplication::exit(ExitBusTrouble); };
    ActionService service(std::move(front), QProcessEnvironment::systemEnvironment());
    host.onShownChanged = [&service] { service.shownChanged(); };

    // Told to end: the launcher stops first, then the caller of a running action is told.
    SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalCatcher, &SignalCatcher::caught, &app,
                     [](int) { QCoreApplication::exit(0); });
    if (signalCatcher.pipeError() != 0)
        sayOnStderr(signalPipeFailureText(signalCatcher.pipeError()));
    const std::optional<EndingSetupFailure> noExitHandler = installLastResortExitHandler();
    sayEndingSetupFailure(signalCatcher.handlerFailure());
    sayEndingSetupFailure(noExitHandler);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (const std::optional<std::string> line = service.serve(bus)) {
        host.release();
        sayOnStderr(*line);
        return ExitBusTrouble;
    }
    // Someone at a terminal hears that it serves and how to end it; a unit's journal is spared.
    if (::isatty(STDERR_FILENO) == 1)
        sayOnStderr(servingText(!only                ? std::string()
                                : only->port.empty() ? only->node.value_or(std::string())
                                                     : only->port,
                                idleExit));
    std::optional<EndWhenUnneeded> idle;
    if (idleExit)
        idle.emplace(*idleExit, host, service);
    // 0 when told to end or no longer needed, ExitBusTrouble when the bus went away; any other
    // is kept too.
    const int loopStatus = QCoreApplication::exec();
    const bool stopped = host.release();
    service.end();
    // Said once every launcher is stopped and let go.
    if (loopStatus == ExitBusTrouble)
        sayOnStderr(sessionBusGoneText());
    if (!stopped)
        return ExitStopNotWritten;
    return loopStatus;
}

} // namespace korvanel
