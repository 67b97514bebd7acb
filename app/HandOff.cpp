#include "HandOff.h"

#include "BusNames.h"
#include "BusWords.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "Invocation.h"
#include "Messages.h"
#include "RemoteActivity.h"
#include "SessionBus.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "StdoutText.h"
#include "TargetTable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <limits>
#include <memory>

namespace korvanel {

namespace {

// How often a command that waits its turn asks again.
constexpr int TurnPollMs = 50;
// How long Stop may take when a signal ends the command; the service answers it at once.
constexpr int StopCallMs = 2000;

// The chain cut at each --targets, which the command prints itself between the parts.
std::vector<std::vector<std::string>> partsOf(const std::vector<std::string> &args)
{
    // The launcher named before the actions is named before each part that drives one.
    const bool named = args.size() >= 2 && args.front() == DeviceOption;
    const std::vector<std::string> device =
        named ? std::vector<std::string>(args.begin(), args.begin() + 2)
              : std::vector<std::string>();
    std::vector<std::vector<std::string>> parts(1, device);
    for (auto arg = args.begin() + static_cast<std::ptrdiff_t>(device.size()); arg != args.end();
         ++arg) {
        if (*arg == "--targets") {
            parts.push_back({*arg});
            parts.push_back(device);
        } else {
            parts.back().push_back(*arg);
        }
    }
    std::erase_if(parts, [&device](const auto &part) { return part.size() == device.size(); });
    return parts;
}

class HandOff {
  public:
    explicit HandOff(QDBusConnection bus) : bus_(std::move(bus))
    {
        QObject::connect(&signals_, &SignalCatcher::caught, &loop_, [this](int) { ended(); });
        if (signals_.pipeError() != 0)
            sayOnStderr(signalPipeFailureText(signals_.pipeError()));
    }

    // Carries out one part of the chain; its status.
    int run(const std::vector<std::string> &part)
    {
        status_.reset();
        QStringList actions;
        for (const std::string &arg : part)
            actions << QString::fromStdString(arg);
        send(actions);
        if (!status_)
            loop_.exec();
        return status_.value_or(ExitDone);
    }

    bool endedBySignal() const { return caughtEndingSignal() != 0; }
    // The first call found nobody serving the name: the chain is not handed over.
    bool nobodyServes() const { return nobodyServes_; }

  private:
    void send(const QStringList &actions)
    {
        if (endedBySignal())
            return ended();
        QDBusMessage call = QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Run");
        call << actions;
        call.setAutoStartService(false);
        // An action takes as long as it takes; the service answers when it has ended.
        auto *watcher = new QDBusPendingCallWatcher(
            bus_.asyncCall(call, std::numeric_limits<int>::max()), &loop_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop_,
                         [this, watcher, actions] {
                             watcher->deleteLater();
                             answered(watcher->reply(), actions);
                         });
        activity_.start();
    }

    void answered(const QDBusMessage &reply, const QStringList &actions)
    {
        if (status_)
            return;
        // Before any line: the status line goes, and comes back only for the next call.
        activity_.stop();
        const bool first = !std::exchange(answeredOnce_, true);
        if (reply.type() != QDBusMessage::ErrorMessage)
            return finish(ExitDone);
        const std::string name = reply.errorName().toStdString();
        const std::string message = reply.errorMessage().toStdString();
        if (name == std::string(BusErrorPrefix) + "Busy") {
            if (!saidWaiting_) {
                saidWaiting_ = true;
                sayOnStderr(waitingTurnText());
            }
            QTimer::singleShot(TurnPollMs, &loop_, [this, actions] { send(actions); });
            return;
        }
        // The chain names a launcher korvanel does not serve there: the command drives it
        // itself, as with nobody on the bus.
        if (first && name == std::string(BusErrorPrefix) + "OtherLauncher") {
            nobodyServes_ = true;
            return finish(ExitDone);
        }
        if (!std::string_view(name).starts_with(BusErrorPrefix)) {
            // The call itself asks whether anyone serves: one question less on the way.
            if (first && (name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                          name == "org.freedesktop.DBus.Error.NameHasNoOwner")) {
                nobodyServes_ = true;
                return finish(ExitDone);
            }
            const auto pid = bus_.interface()->servicePid(BusName);
            sayOnStderr(noAnswerText(pid.isValid() ? pid.value() : 0, message));
            return finish(ExitBusTrouble);
        }
        sayOnStderr(programLine(message));
        finish(statusOfBusError(name));
    }

    // Told to end: the launcher is stopped through its owner before anything else.
    void ended()
    {
        if (status_)
            return;
        QDBusMessage stop = QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Stop");
        stop.setAutoStartService(false);
        bus_.call(stop, QDBus::Block, StopCallMs);
        activity_.stop();
        finish(ExitDone);
    }

    void finish(int status)
    {
        status_ = status;
        loop_.quit();
    }

    QDBusConnection bus_;
    bool answeredOnce_ = false;
    bool nobodyServes_ = false;
    QEventLoop loop_;
    SignalCatcher signals_{{SIGINT, SIGTERM, SIGHUP}};
    std::optional<int> status_;
    bool saidWaiting_ = false;
    // The chain's status line, while it runs at the service.
    RemoteActivity activity_{bus_};
};

// The table of --targets, from the settings as they are now: a calibration before it has
// kept its times there.
std::optional<int> showTargets(const ActionSetup &setup)
{
    const auto read = readKnownPositions(setup.file);
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        sayOnStderr(programLine(settingsErrorText(*error)));
        return ExitArgumentError;
    }
    writeOnStdout(targetTable(std::get<KnownPositions>(read), pathBytes(setup.file).toStdString()));
    return std::nullopt;
}

} // namespace

std::optional<int> handOffChain(const std::vector<std::string> &args, const ActionSetup &setup,
                                const char *programPath)
{
    if (!sessionBusNamed(QProcessEnvironment::systemEnvironment()))
        return std::nullopt;
    std::string path = programPath;
    char *argv[] = {path.data(), nullptr};
    int argc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const std::vector<std::vector<std::string>> parts = partsOf(args);
    // A chain that begins with its table must know whether it is handed over before it prints;
    // one that names its launcher may find it is not served there only after.
    if (parts.front().front() == "--targets" && args.front() == DeviceOption)
        return std::nullopt;
    if (parts.front().front() == "--targets") {
        const auto owned = bus.interface()->isServiceRegistered(BusName);
        if (!owned.isValid() || !owned.value())
            return std::nullopt;
    }

    HandOff handOff(bus);
    int status = ExitDone;
    for (const std::vector<std::string> &part : parts) {
        if (part.front() == "--targets") {
            if (const std::optional<int> failed = showTargets(setup)) {
                status = *failed;
                break;
            }
            continue;
        }
        status = handOff.run(part);
        if (handOff.nobodyServes()) {
            if (&part == &parts.front())
                return std::nullopt;
            // It served the chain's first part and has gone since.
            sayOnStderr(noAnswerText(0, "it left the session bus"));
            status = ExitBusTrouble;
        }
        if (status != ExitDone || handOff.endedBySignal())
            break;
    }
    const std::optional<int> outputError = drainStdout([] { return caughtEndingSignal() != 0; });
    if (status == ExitDone && outputError && *outputError != 0) {
        sayOnStderr(writeErrorText(*outputError));
        return ExitWriteFailed;
    }
    return status;
}

} // namespace korvanel
