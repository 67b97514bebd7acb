#include "HandOff.h"

#include "BusNames.h"
#include "BusWords.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HandedChain.h"
#include "HandedLines.h"
#include "LinuxLockHolder.h"
#include "Messages.h"
#include "ProcessApplication.h"
#include "RemoteActivity.h"
#include "SessionBus.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "StdoutText.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>

namespace korvanel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a command that waits its turn asks again.
constexpr int TurnPollMs = 50;
// How long Stop may take when a signal ends the command; the service answers it at once.
constexpr int StopCallMs = 2000;
// Questions the owner answers at once: who it is, what it goes by.
constexpr int QuestionCallMs = 5000;
// Beyond the chain's deadlines, for the bus and for a korvanel that is slow to start a chain.
constexpr milliseconds ReplyMargin{5000};
// How often the time a call has waited is counted.
constexpr milliseconds WatchTick{100};

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

bool nobodyThere(const QString &error)
{
    return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// The owner of the name as it is called on the bus, which the hand-off keeps to: a name
// that changes hands meanwhile does not take the chain elsewhere.
struct Owner {
    QString unique;
    unsigned pid = 0;
};

class HandOff {
  public:
    HandOff(QDBusConnection bus, Owner owner) : bus_(std::move(bus)), owner_(std::move(owner))
    {
        QObject::connect(&signals_, &SignalCatcher::caught, &loop_, [this](int) { ended(); });
        if (signals_.pipeError() != 0)
            sayOnStderr(signalPipeFailureText(signals_.pipeError()));
        watch_.setInterval(static_cast<int>(WatchTick.count()));
        QObject::connect(&watch_, &QTimer::timeout, &loop_, [this] { counted(); });
    }

    // Carries out one part of the chain; its status. A first part may find its launcher is not
    // served there (notServed), and the chain then runs alone.
    int run(const HandedPart &part, bool first)
    {
        status_.reset();
        part_ = &part;
        first_ = first;
        QStringList actions;
        for (const std::string &arg : part.actions)
            actions << QString::fromStdString(arg);
        send(actions);
        if (!status_)
            loop_.exec();
        return status_.value_or(ExitDone);
    }

    bool endedBySignal() const { return caughtEndingSignal() != 0; }
    // The first call found the launcher served by no korvanel there: the chain is not handed
    // over.
    bool notServed() const { return notServed_; }

  private:
    QDBusMessage callTo(const QString &interface, const QString &method) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(owner_.unique, BusPath, interface, method);
        call.setAutoStartService(false);
        return call;
    }

    void send(const QStringList &actions)
    {
        if (endedBySignal())
            return finish(ExitDone);
        QDBusMessage call = callTo(BusInterface, QStringLiteral("Run"));
        call << actions;
        // The watch below decides when no reply is coming; the bus is not to decide first.
        const int bound = static_cast<int>(std::min<milliseconds::rep>(
            (part_->deadline + 2 * ReplyMargin).count(), std::numeric_limits<int>::max()));
        auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, bound), &loop_);
        ++sent_;
        const unsigned which = sent_;
        inFlight_ = true;
        waited_ = milliseconds{0};
        lastCount_ = Clock::now();
        watch_.start();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop_,
                         [this, watcher, actions, which] {
                             watcher->deleteLater();
                             if (which == sent_)
                                 answered(watcher->reply(), actions);
                         });
        activity_.start();
    }

    // The time a call waits counts only while both ends run: a command stopped with Ctrl+Z, or
    // a korvanel stopped so, holds the launcher still and the chain's deadlines with it.
    void counted()
    {
        const Clock::time_point now = Clock::now();
        const auto since = std::chrono::duration_cast<milliseconds>(now - lastCount_);
        lastCount_ = now;
        if (!hid::processStopped(static_cast<int>(owner_.pid)))
            waited_ += std::min(since, 2 * WatchTick);
        if (!inFlight_ || waited_ <= part_->deadline + ReplyMargin)
            return;
        // Leaving the bus ends whatever it carries out for this command, as for any caller
        // that goes: no Stop, which would reach another program's action just as well.
        activity_.stop();
        sayOnStderr(noAnswerText(owner_.pid, replyOverdueReason(waited_)));
        finish(ExitBusTrouble);
    }

    void answered(const QDBusMessage &reply, const QStringList &actions)
    {
        inFlight_ = false;
        watch_.stop();
        if (status_)
            return;
        // Before any line: the status line goes, and comes back only for the next call.
        activity_.stop();
        const bool first = first_ && !std::exchange(answeredOnce_, true);
        if (reply.type() != QDBusMessage::ErrorMessage) {
            // Run says how many actions it carried out; anything else is no proof they were.
            const QList<QVariant> args = reply.arguments();
            if (reply.signature() == QLatin1String("u") && args.size() == 1 &&
                args.front().toUInt() == part_->count)
                return finish(ExitDone);
            sayOnStderr(noAnswerText(owner_.pid, replyUnprovedReason()));
            return finish(ExitBusTrouble);
        }
        const std::string name = reply.errorName().toStdString();
        const std::string message = reply.errorMessage().toStdString();
        if (name == busErrorFullName(BusError::Busy)) {
            // Told to end while it only waited its turn: its action never started.
            if (endedBySignal())
                return finish(ExitDone);
            if (!saidWaiting_) {
                saidWaiting_ = true;
                sayOnStderr(waitingTurnText());
            }
            QTimer::singleShot(TurnPollMs, &loop_, [this, actions] { send(actions); });
            return;
        }
        // The chain names a launcher korvanel does not serve there: the command drives it
        // itself, as with nobody on the bus.
        if (first && name == busErrorFullName(BusError::OtherLauncher)) {
            notServed_ = true;
            return finish(ExitDone);
        }
        // The owner left before the chain reached it (a service that ended, no longer needed,
        // just as it was called): nothing of the chain ran there, and the command drives it
        // itself, as with nobody on the bus.
        if (first_ && nobodyThere(reply.errorName())) {
            notServed_ = true;
            return finish(ExitDone);
        }
        if (!std::string_view(name).starts_with(BusErrorPrefix)) {
            sayOnStderr(noAnswerText(owner_.pid,
                                     nobodyThere(reply.errorName()) ? ownerLeftReason() : message));
            return finish(ExitBusTrouble);
        }
        sayOnStderr(programLine(message));
        finish(statusOfBusError(name));
    }

    // Told to end. Between the calls of a wait nothing of this command runs there: nothing is
    // sent. With a call out, the owner answers a question after it only once it has taken or
    // refused it: a Run still unanswered then is carried out, and is stopped.
    void ended()
    {
        if (status_)
            return;
        if (!inFlight_) {
            activity_.stop();
            return finish(ExitDone);
        }
        QDBusMessage fence = callTo(PropertiesInterface, QStringLiteral("Get"));
        fence << QString::fromLatin1(BusInterface) << QStringLiteral("Busy");
        auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(fence, StopCallMs), &loop_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop_, [this, watcher] {
            watcher->deleteLater();
            if (status_)
                return;
            const QDBusMessage stopped =
                bus_.call(callTo(BusInterface, QStringLiteral("Stop")), QDBus::Block, StopCallMs);
            activity_.stop();
            // The status stays the signal's; what the command cannot vouch for is said.
            if (stopped.type() != QDBusMessage::ReplyMessage)
                sayOnStderr(stopUnansweredText(
                    owner_.pid,
                    stopped.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                        ? noReplyWithinReason(milliseconds(StopCallMs))
                        : stopped.errorMessage().toStdString()));
            finish(ExitDone);
        });
    }

    void finish(int status)
    {
        watch_.stop();
        status_ = status;
        loop_.quit();
    }

    QDBusConnection bus_;
    Owner owner_;
    const HandedPart *part_ = nullptr;
    bool first_ = false;
    bool answeredOnce_ = false;
    bool notServed_ = false;
    QEventLoop loop_;
    SignalCatcher signals_{{SIGINT, SIGTERM, SIGHUP}};
    std::optional<int> status_;
    bool saidWaiting_ = false;
    // The call out, which the answer must be to, and how long it has waited.
    unsigned sent_ = 0;
    bool inFlight_ = false;
    QTimer watch_;
    milliseconds waited_{0};
    Clock::time_point lastCount_;
    // The chain's status line, while it runs at the service.
    RemoteActivity activity_{bus_, owner_.unique};
};

// What the owner goes by now; nothing when it cannot say.
std::optional<ServedSettings> servedSettings(QDBusConnection &bus, const Owner &owner,
                                             QString *error)
{
    QDBusMessage get = QDBusMessage::createMethodCall(owner.unique, BusPath, PropertiesInterface,
                                                      QStringLiteral("Get"));
    get.setAutoStartService(false);
    get << QString::fromLatin1(BusInterface) << QStringLiteral("Settings");
    const QDBusMessage reply = bus.call(get, QDBus::Block, QuestionCallMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorName();
        return std::nullopt;
    }
    // A variant holding the structure, and nothing else, or it is not korvanel's answer.
    if (reply.signature() != QLatin1String("v") || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariant inner = reply.arguments().front().value<QDBusVariant>().variant();
    if (!inner.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(sddubuuuus)"))
        return std::nullopt;
    ServedSettings settings;
    argument >> settings;
    return settings;
}

} // namespace

bool isOwnKorvanel(unsigned pid, unsigned uid)
{
    if (pid == 0 || uid != static_cast<unsigned>(::geteuid()))
        return false;
    const std::string exe = hid::executableName(static_cast<int>(pid));
    return exe == "korvanel" || exe == "korvanel-window";
}

std::optional<int> handOffChain(const ActionSetup &setup, const OwnerCheck &check)
{
    std::optional<QDBusConnection> session = namedSessionBus();
    if (!session)
        return std::nullopt;
    QDBusConnection &bus = *session;

    // Who owns the name, before anything is handed to it: nobody, and the chain runs alone.
    const std::optional<NameOwner> named = korvanelNameOwner(bus);
    if (!named)
        return std::nullopt;
    const Owner owner{named->unique, named->pid};
    if (!check(owner.pid, named->uid)) {
        sayOnStderr(notKorvanelOwnerText(owner.pid, hid::processName(static_cast<int>(owner.pid))));
        return ExitBusTrouble;
    }

    // The korvanel there carries the chain out as this command would, or it is not handed over.
    QString error;
    const std::optional<ServedSettings> served = servedSettings(bus, owner, &error);
    if (!served) {
        if (nobodyThere(error))
            return std::nullopt;
        sayOnStderr(
            noAnswerText(owner.pid, error.isEmpty() ? replyUnprovedReason() : error.toStdString()));
        return ExitBusTrouble;
    }
    const std::string launcher = handedLauncher(setup);
    if (!served->port.isEmpty() && !launcher.empty() && !launcher.starts_with('/') &&
        served->port.toStdString() != launcher)
        return std::nullopt;
    if (const std::optional<ServedDifference> differs = settingsDiffer(setup, *served)) {
        sayOnStderr(otherSettingsText(owner.pid, *differs, pathBytes(setup.file).toStdString()));
        return ExitNoDrivableLauncher;
    }

    const std::vector<HandedPart> parts = handedParts(setup);
    HandOff handOff(bus, owner);
    int status = ExitDone;
    for (const HandedPart &part : parts) {
        if (part.showTargets) {
            if (const std::optional<int> failed = showTargets(setup)) {
                status = *failed;
                break;
            }
            continue;
        }
        status = handOff.run(part, &part == &parts.front());
        if (handOff.notServed())
            return std::nullopt;
        if (status != ExitDone || handOff.endedBySignal())
            break;
        // The korvanel there kept the times as the part came to its end: said now.
        if (part.calibrates) {
            if (const std::optional<int> failed = showTravelKept(setup)) {
                status = *failed;
                break;
            }
        }
    }
    const std::optional<int> outputError = drainStdout([] { return caughtEndingSignal() != 0; });
    if (status == ExitDone && outputError && *outputError != 0) {
        sayOnStderr(writeErrorText(*outputError));
        return ExitWriteFailed;
    }
    return status;
}

} // namespace korvanel
