// The lending of the launcher, on both sides: korvanel --service lends it to the desk and takes
// it back; the window takes the service's name, and its launcher with it.
#include "ActionService.h"

#include "Borrowing.h"
#include "BusNames.h"
#include "BusWords.h"
#include "LauncherLoan.h"
#include "LinuxLockHolder.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace korvanel {

namespace {

// How long a window waits, before it shows, for a service that answers Busy: one that has lent
// its launcher to a timed run, or one that has not yet heard that the window took its name (it
// stops an action for a window at once). Past that the window shows, and asks again meanwhile.
constexpr std::chrono::milliseconds WindowPatience{1000};
// How often the window asks again for a launcher lent to a timed run.
constexpr int AskAgainMs = 250;

} // namespace

std::optional<std::string> ActionService::claimName(QDBusConnectionInterface *bus)
{
    const bool lender = static_cast<bool>(front_.lend);
    // A service lets a window take the name and waits in the bus's queue meanwhile: the name
    // comes back to it when the window leaves, before a call could start another service. A
    // window takes the name from a service, never from another window.
    const QDBusReply<QString> before = bus->serviceOwner(BusName);
    const auto claimed =
        lender ? bus->registerService(BusName, QDBusConnectionInterface::QueueService,
                                      QDBusConnectionInterface::AllowReplacement)
               : bus->registerService(BusName, QDBusConnectionInterface::ReplaceExistingService,
                                      QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid())
        return noSessionBusText(claimed.error().message().toStdString());
    if (claimed.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Out of the queue again: a second service is not kept waiting.
        if (claimed.value() == QDBusConnectionInterface::ServiceQueued)
            bus->unregisterService(BusName);
        const auto pid = bus->servicePid(BusName);
        const unsigned owner = pid.isValid() ? pid.value() : 0;
        return nameTakenText(owner, owner ? hid::processName(static_cast<int>(owner)) : "");
    }
    nameOwner_ = connection_->baseService();
    if (lender) {
        followLoan();
    } else if (before.isValid() && !before.value().isEmpty() && before.value() != nameOwner_) {
        // The name was a service's: its launcher comes with it. One lent to a timed run is asked
        // for again until that run is over; meanwhile the light says who holds it.
        const LoanReply reply = borrowLauncher(*connection_, before.value(), WindowPatience);
        if (reply == LoanReply::Busy)
            askForLauncher(before.value());
        else if (reply == LoanReply::Refused)
            keptFrom(before.value());
    }
    return std::nullopt;
}

void ActionService::askForLauncher(const QString &owner)
{
    auto *answer = new QDBusPendingCallWatcher(connection_->asyncCall(lendCall(owner)), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, owner, answer] {
        answer->deleteLater();
        if (!connection_)
            return;
        const LoanReply reply = loanReplyOf(answer->reply());
        if (reply == LoanReply::Busy)
            QTimer::singleShot(AskAgainMs, this, [this, owner] { askForLauncher(owner); });
        else if (reply == LoanReply::Lent && front_.launcherLent)
            front_.launcherLent();
        else if (reply == LoanReply::Refused)
            keptFrom(owner);
    });
}

void ActionService::keptFrom(const QString &owner)
{
    const QDBusReply<uint> pid = connection_->interface()->servicePid(owner);
    if (pid.isValid() && pid.value() != 0 && front_.launcherKept)
        front_.launcherKept(static_cast<int>(pid.value()));
}

void ActionService::followLoan()
{
    loanWatcher_ = new QDBusServiceWatcher(this);
    loanWatcher_->setConnection(*connection_);
    loanWatcher_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    loanWatcher_->addWatchedService(QString::fromLatin1(BusName));
    connect(loanWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &name, const QString &, const QString &newOwner) {
                loanChanged(name, newOwner);
            });
}

void ActionService::Lend()
{
    if (!calledFromDBus())
        return;
    // Ending, with the name let go: the launcher goes with this process a moment later, and a
    // borrower asking again then finds it free.
    if (nameLetGo_) {
        replyError(message(), BusError::Busy, busyText());
        return;
    }
    const QString caller = message().service();
    // The one that took korvanel's name from the service serves the bus now: the window.
    const Borrower borrower =
        caller == nameOwner_ && connection_ && nameOwner_ != connection_->baseService()
            ? Borrower::Window
            : Borrower::TimedRun;
    const bool running = pending_.has_value() || (front_.busy && front_.busy());
    switch (
        loanAnswer({static_cast<bool>(front_.lend), lent_, borrowerThere_, running}, borrower)) {
    case LoanAnswer::Refuse:
        // A window's, or a service's whose name a window holds: the launcher is the desk's.
        replyError(message(), BusError::CannotDrive, windowLendsNothingText());
        return;
    case LoanAnswer::WaitTurn:
        replyError(message(), BusError::Busy, busyText());
        return;
    case LoanAnswer::StopAndLend:
    case LoanAnswer::Lend:
        break;
    }
    // A running chain's caller hears it was stopped at the window once its stop has gone out;
    // then every launcher is let go, and only then the borrower hears.
    if (!lent_)
        lentLaunchers_ = pluggedNow();
    const bool stopped = front_.lend(StoppedBy::Desk);
    const bool wasLent = std::exchange(lent_, true);
    if (wasLent)
        loanWatcher_->removeWatchedService(borrower_);
    borrower_ = caller;
    borrowerThere_ = true;
    borrowerPid_ = 0;
    loanWatcher_->addWatchedService(caller);
    if (stopped)
        connection_->send(message().createReply());
    else
        replyError(message(), BusError::StopNotWritten, stopNotWrittenText());
    // Its process, for the words that say who has the launcher, and whether it is there at all:
    // one that left before the watch began is gone all the same.
    const QDBusPendingCall asked =
        connection_->interface()->asyncCall(QStringLiteral("GetConnectionUnixProcessID"), caller);
    auto *answer = new QDBusPendingCallWatcher(asked, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, caller, answer] {
        answer->deleteLater();
        const QDBusPendingReply<uint> reply = *answer;
        if (!lent_ || borrower_ != caller)
            return;
        if (!reply.isError()) {
            borrowerPid_ = reply.value();
            shownChanged();
        } else if (reply.error().name() ==
                   QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            loanChanged(caller, QString());
        }
    });
    if (!wasLent)
        emit lentChanged(true);
    shownChanged();
}

void ActionService::loanChanged(const QString &name, const QString &newOwner)
{
    if (name == QLatin1String(BusName))
        nameOwner_ = newOwner;
    else if (lent_ && name == borrower_ && newOwner.isEmpty())
        borrowerThere_ = false;
    lookAtLoan();
}

void ActionService::lookAtLoan()
{
    if (!connection_ || !takesBack(lent_, borrowerThere_, nameOwner_ == connection_->baseService()))
        return;
    lent_ = false;
    loanWatcher_->removeWatchedService(borrower_);
    borrower_.clear();
    borrowerPid_ = 0;
    if (front_.takeBack)
        front_.takeBack();
    emit lentChanged(false);
    shownChanged();
}

} // namespace korvanel
