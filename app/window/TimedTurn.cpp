#include "TimedTurn.h"

#include "Borrowing.h"
#include "BusNames.h"
#include "BusWords.h"
#include "Ending.h"
#include "HandOff.h"
#include "Messages.h"
#include "SafetyNetLines.h"
#include "SessionBus.h"
#include "SignalCatcher.h"
#include "StderrLines.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <functional>

namespace korvanel {

namespace {

// How often a run that waits its turn asks again, as a handed chain does.
constexpr int TurnPollMs = 50;
// The service answers once the launcher is let go, at once when it is idle.
constexpr int LendCallMs = 5000;

} // namespace

bool takeTurnFromService()
{
    if (!sessionBusNamed(QProcessEnvironment::systemEnvironment()))
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    QDBusConnectionInterface *daemon = bus.interface();
    const QDBusReply<QString> owner = daemon->serviceOwner(BusName);
    if (!owner.isValid())
        return true;
    const QDBusReply<uint> pid = daemon->servicePid(owner.value());
    const QDBusReply<uint> uid = daemon->serviceUid(owner.value());
    if (!pid.isValid() || !uid.isValid() || !isOwnKorvanel(pid.value(), uid.value()))
        return true;

    QEventLoop loop;
    // Told to end while it waits: nothing of this run has started.
    SignalCatcher catcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&catcher, &SignalCatcher::caught, &loop, [&loop](int) { loop.quit(); });
    if (catcher.pipeError() != 0)
        sayOnStderr(signalPipeFailureText(catcher.pipeError()));
    bool saidWaiting = false;
    std::function<void()> ask;
    ask = [&] {
        auto *answer =
            new QDBusPendingCallWatcher(bus.asyncCall(lendCall(owner.value()), LendCallMs), &loop);
        QObject::connect(answer, &QDBusPendingCallWatcher::finished, &loop, [&, answer] {
            answer->deleteLater();
            if (caughtEndingSignal() != 0)
                return loop.quit();
            if (loanReplyOf(answer->reply()) != LoanReply::Busy)
                return loop.quit();
            if (!std::exchange(saidWaiting, true))
                sayOnStderr(waitingTurnText());
            QTimer::singleShot(TurnPollMs, &loop, ask);
        });
    };
    ask();
    loop.exec();
    return caughtEndingSignal() == 0;
}

} // namespace korvanel
