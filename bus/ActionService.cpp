#include "ActionService.h"
#include "ServedChoice.h"

#include "BusNames.h"
#include "BusWords.h"
#include "ChoiceWords.h"
#include "HandedChain.h"
#include "LinuxLockHolder.h"
#include "RunEnd.h"
#include "Tick.h"
#include "io.github.korvanel.Korvanel1Adaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>

namespace korvanel {

namespace {

// Where the bus library tells of its own connection; a lost bus is its Disconnected signal.
constexpr const char *LocalPath = "/org/freedesktop/DBus/Local";
constexpr const char *LocalInterface = "org.freedesktop.DBus.Local";

ServedPosition servedPosition(const std::optional<Position> &position)
{
    if (!position)
        return {};
    return {true, position->pan, position->tilt};
}

} // namespace

ActionService::ActionService(Front front, QProcessEnvironment environment, QObject *parent)
    : QObject(parent), front_(std::move(front)), environment_(std::move(environment)),
      settings_(environment_)
{
    registerServedPosition();
    registerServedSettings();
    new Korvanel1Adaptor(this);
}

ActionService::~ActionService() = default;

std::optional<std::string> ActionService::serve(QDBusConnection connection)
{
    if (!connection.isConnected())
        return noSessionBusText(connection.lastError().message().toStdString());
    if (!connection.registerObject(BusPath, this))
        return noSessionBusText(connection.lastError().message().toStdString());
    connection_ = connection;
    if (const std::optional<std::string> notClaimed = claimName(connection.interface())) {
        connection.unregisterObject(BusPath);
        connection_.reset();
        return notClaimed;
    }
    // QtDBus hands a bus signal only to a slot named by its signature.
    connection.connect(QString(), LocalPath, LocalInterface, QStringLiteral("Disconnected"), this,
                       SLOT(busLost()));
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &ActionService::callerGone);
    callerTick_ = new QTimer(this);
    callerTick_->setInterval(TickInterval);
    connect(callerTick_, &QTimer::timeout, this, &ActionService::watchCaller);
    for (const char *name : AnnouncedProperties)
        announced_.insert(QString::fromLatin1(name), property(name));
    return std::nullopt;
}

bool ActionService::busy() const
{
    return pending_.has_value() || lent_ || (front_.busy && front_.busy());
}

QString ActionService::launcher() const
{
    if (lent_)
        return QString::fromStdString(
            lentToText(borrowerPid_, borrowerPid_ ? hid::processName(static_cast<int>(borrowerPid_))
                                                  : std::string()));
    if (!front_.launcher)
        return {};
    return QString::fromStdString(launcherAtPortText(front_.launcher(), port().toStdString()));
}

QString ActionService::port() const
{
    const auto pick = pickFor(std::nullopt);
    const auto *picked = std::get_if<LauncherPick>(&pick);
    return picked ? QString::fromStdString(picked->port) : QString();
}

std::variant<LauncherPick, CallRefusal>
ActionService::pickFor(const std::optional<std::string> &asked) const
{
    return servedPick(pluggedNow(), front_.only, asked,
                      front_.choiceNeeded ? front_.choiceNeeded : choiceNeededText);
}

ServedPosition ActionService::position() const
{
    return servedPosition(front_.position ? front_.position() : std::nullopt);
}

bool ActionService::calibrated() const
{
    const auto *file = std::get_if<KnownPositionsFile>(&settings_.read());
    if (!file)
        return false;
    // The launcher a call would drive now; for lack of a choice among several, none is.
    const auto pick = pickFor(std::nullopt);
    const auto *picked = std::get_if<LauncherPick>(&pick);
    return picked &&
           believableTravel(travelFor(file->positions, picked->port, picked->onlyLauncher))
               .has_value();
}

ServedSettings ActionService::settings() const
{
    // The launcher driven now, which a command's --device must name to be served here.
    const std::vector<PluggedLauncher> held = pluggedNow();
    const auto driven =
        std::find_if(held.begin(), held.end(), [](const PluggedLauncher &l) { return l.driven; });
    const auto pick = servedPick(held, front_.only,
                                 driven != held.end() && !driven->port.empty()
                                     ? std::optional<std::string>(driven->port)
                                     : std::nullopt);
    const auto *picked = std::get_if<LauncherPick>(&pick);
    const LauncherPick none{{}, false};
    if (const auto *file = std::get_if<KnownPositionsFile>(&settings_.read()))
        return servedSettingsOf(*file, picked ? *picked : none);
    ServedSettings unread;
    unread.port = QString::fromStdString(picked ? picked->port : std::string());
    return unread;
}

std::vector<PluggedLauncher> ActionService::pluggedNow() const
{
    // Lent, the launchers are those it takes back: what a chain would go by stays the same.
    if (lent_)
        return lentLaunchers_;
    return front_.launchers ? front_.launchers() : std::vector<PluggedLauncher>();
}

QString ActionService::activity() const
{
    return front_.activity ? QString::fromStdString(front_.activity()) : QString();
}

void ActionService::Home()
{
    take(call::Home{});
}

void ActionService::Calibrate()
{
    take(call::Calibrate{});
}

void ActionService::Aim(const QString &name)
{
    take(call::Aim{name.toStdString()});
}

void ActionService::AimAt(double pan, double tilt)
{
    take(call::AimAt{pan, tilt});
}

void ActionService::Fire(uint shots)
{
    take(call::Fire{shots});
}

uint ActionService::Run(const QStringList &actions)
{
    call::Run run;
    for (const QString &action : actions)
        run.actions.push_back(action.toStdString());
    take(run);
    // The reply goes out when the chain has ended (ended()), or has gone out refusing it.
    return 0;
}

void ActionService::Stop()
{
    // Whoever asks, at once, and with or without an action: a stop is always safe to send.
    if (front_.stop)
        front_.stop(StoppedBy::Caller);
}

void ActionService::end()
{
    if (pending_ && front_.stop)
        front_.stop(StoppedBy::Ending);
    if (!connection_)
        return;
    letGoOfName();
    connection_->unregisterObject(BusPath);
    connection_.reset();
}

void ActionService::letGoOfName()
{
    if (!connection_ || nameLetGo_)
        return;
    nameLetGo_ = true;
    // Letting go of the name waits for the bus's answer, which comes after every call it sent
    // here before it; so every answer has gone out by then too.
    connection_->interface()->unregisterService(BusName);
}

void ActionService::busLost()
{
    // Nothing can be answered or announced any more; the running chain ends stopped, and its
    // caller is as gone as one whose own connection went.
    connection_.reset();
    if (pending_ && front_.stop)
        front_.stop(StoppedBy::Gone);
    if (front_.busGone)
        front_.busGone();
}

void ActionService::take(const ActionCall &call)
{
    if (!calledFromDBus())
        return;
    // The arguments first: a bad call is told so whatever else runs. Then a call that cannot
    // be served now is told so before the settings are looked at, so a flood of calls costs
    // the loop that times the running action next to nothing.
    const auto chain = chainOfCall(call);
    if (const auto *refusal = std::get_if<CallRefusal>(&chain)) {
        replyError(message(), refusal->error, refusal->line);
        return;
    }
    if (busy()) {
        replyError(message(), BusError::Busy, busyText());
        return;
    }
    auto prepared =
        prepareChain(std::get<ActionChain>(chain), settings_.read(),
                     [this](const std::optional<std::string> &asked) { return pickFor(asked); });
    if (const auto *refusal = std::get_if<CallRefusal>(&prepared)) {
        replyError(message(), refusal->error, refusal->line);
        return;
    }
    setDelayedReply(true);
    pending_ = message();
    // The caller holds the launcher only while it is on the bus.
    const QString caller = pending_->service();
    watcher_->setWatchedServices({caller});
    callerPid_ = 0;
    callerPaused_ = false;
    callerTick_->start();
    askAboutCaller(caller);
    shownChanged();
    const ActionSetup setup = std::move(std::get<ActionSetup>(prepared));
    front_.start(setup, [this, setup](const ChainEnd &chainEnd) { ended(setup, chainEnd); });
}

void ActionService::ended(const ActionSetup &setup, const ChainEnd &end)
{
    if (!pending_)
        return;
    const QDBusMessage call = *std::exchange(pending_, std::nullopt);
    watcher_->setWatchedServices({});
    callerTick_->stop();
    const RunEnd runEnd = chainRunEnd(setup, end.record, end.measured);
    if (end.stoppedBy == StoppedBy::Gone) {
        // Nobody is left to tell.
    } else if (runEnd.status == ExitStopNotWritten) {
        replyError(call, BusError::StopNotWritten, stopNotWrittenText());
    } else if (end.stoppedBy != StoppedBy::Nobody) {
        replyError(call, BusError::Stopped,
                   end.stoppedBy == StoppedBy::Desk     ? stoppedAtDeskText()
                   : end.stoppedBy == StoppedBy::Caller ? stoppedByCallerText()
                                                        : stoppedByEndingText());
    } else if (runEnd.status != 0) {
        replyError(call, busErrorOfStatus(runEnd.status), runEnd.line);
    } else if (connection_) {
        // Run's reply says the chain came to its end: a reply that says nothing is no proof.
        connection_->send(
            call.member() == QLatin1String("Run")
                ? call.createReply(QVariant::fromValue(static_cast<uint>(setup.actions.size())))
                : call.createReply());
    }
    shownChanged();
}

void ActionService::callerGone(const QString &caller)
{
    if (pending_ && pending_->service() == caller && front_.stop)
        front_.stop(StoppedBy::Gone);
}

void ActionService::askAboutCaller(const QString &caller)
{
    // One question, not waited for, so the action starts at once: its process, to see it
    // paused, and whether it is there at all, for a caller that left before the watch began.
    const QDBusPendingCall asked =
        connection_->interface()->asyncCall(QStringLiteral("GetConnectionUnixProcessID"), caller);
    auto *answer = new QDBusPendingCallWatcher(asked, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, caller, answer] {
        answer->deleteLater();
        const QDBusPendingReply<uint> reply = *answer;
        const bool gone =
            reply.isError() &&
            reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        // A bus that will not say is said of whether or not the action is still running: the
        // next caller's pause would be lost the same way. The lease still holds by the
        // connection.
        if (reply.isError() && !gone && !std::exchange(callerUnknownSaid_, true) && front_.say)
            front_.say(callerUnknownText(reply.error().name().toStdString()));
        if (!pending_ || pending_->service() != caller)
            return;
        if (gone)
            callerGone(caller);
        else if (!reply.isError())
            callerPid_ = reply.value();
    });
}

void ActionService::watchCaller()
{
    // A command stopped with Ctrl+Z would have stopped the launcher had it driven it itself.
    const bool paused = pending_ && hid::processStopped(static_cast<int>(callerPid_));
    if (paused != callerPaused_ && front_.hold) {
        callerPaused_ = paused;
        front_.hold(paused);
    }
}

void ActionService::replyError(const QDBusMessage &to, BusError error, const std::string &line)
{
    const QDBusMessage reply = to.createErrorReply(QString::fromStdString(busErrorFullName(error)),
                                                   QString::fromStdString(sentenceOfLine(line)));
    if (connection_)
        connection_->send(reply);
    else if (calledFromDBus())
        connection().send(reply);
}

void ActionService::shownChanged()
{
    if (!connection_)
        return;
    // Each read through the meta-object, as the bus reads it. Calibrated costs a stat of the
    // settings file, so a calibration's new times, or the file edited by hand, are told too.
    QVariantMap changed;
    for (const char *name : AnnouncedProperties) {
        const QString key = QString::fromLatin1(name);
        const QVariant now = property(name);
        if (now != announced_.value(key)) {
            announced_.insert(key, now);
            changed.insert(key, now);
        }
    }
    if (!changed.isEmpty())
        announce(changed);
}

void ActionService::announce(const QVariantMap &changed)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(BusPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(BusInterface) << changed << QStringList();
    connection_->send(signal);
}

} // namespace korvanel
