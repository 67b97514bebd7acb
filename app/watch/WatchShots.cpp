/*
 * Takes queued shots over D-Bus, one asynchronous call at a time. add queues a transition's shots,
 * send makes the call that step_ names for the first shot of the front transition, and answered
 * uses the reply to choose the next step. inFlight_ and again_ mark a call or a retry that will
 * carry the queue on by itself.
 */
#include "WatchShots.h"

#include "BusNames.h"
#include "Messages.h"
#include "WatchWords.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace korvanel {

namespace {

// How soon a Busy service is asked again.
constexpr int BusyRetryMs = 1000;
// Aiming may home the launcher first; a shot is a few seconds at most.
constexpr int AimCallMs = 120 * 1000;
constexpr int FireCallMs = 60 * 1000;

} // namespace

WatchShots::WatchShots(QDBusConnection bus, Say say, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), say_(std::move(say))
{
    again_.setSingleShot(true);
    again_.setInterval(BusyRetryMs);
    connect(&again_, &QTimer::timeout, this, &WatchShots::send);
}

void WatchShots::add(std::vector<Shot> shots)
{
    if (shots.empty())
        return;
    queue_.push_back(std::move(shots));
    // With a call or retry pending, the queue moves on without help, and a second send would
    // overlap it. The step is set again because a queue dropped for want of a bus may have left it
    // at Fire.
    if (queue_.size() == 1 && !inFlight_ && !again_.isActive()) {
        step_ = Step::Aim;
        send();
    }
}

void WatchShots::send()
{
    if (queue_.empty())
        return;
    // No transition in the queue is empty: add turns empty ones away and answered pops those used
    // up.
    const Shot &shot = queue_.front().front();
    if (!bus_.isConnected()) {
        say_(shotNotTakenText(shot.target, "no session bus to reach korvanel on", true));
        // Drops the whole transition with one line, then tries the next.
        queue_.pop_front();
        return send();
    }
    const bool aim = step_ == Step::Aim;
    QDBusMessage call = QDBusMessage::createMethodCall(
        BusName, BusPath, BusInterface, aim ? QStringLiteral("Aim") : QStringLiteral("Fire"));
    // Where the package installed the activation file, the bus starts the service.
    call.setAutoStartService(true);
    if (aim)
        call << QString::fromStdString(shot.target);
    else
        call << static_cast<uint>(shot.count);
    inFlight_ = true;
    auto *watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call, aim ? AimCallMs : FireCallMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        answered(watcher->reply());
    });
}

void WatchShots::answered(const QDBusMessage &reply)
{
    inFlight_ = false;
    if (queue_.empty())
        return;
    std::vector<Shot> &shots = queue_.front();
    const std::string target = shots.front().target;
    bool next = false;
    if (reply.type() != QDBusMessage::ErrorMessage) {
        if (step_ == Step::Aim) {
            // The same shot stays in front, now to be fired.
            step_ = Step::Fire;
            return send();
        }
        next = true;
    } else if (reply.errorName().toStdString() == busErrorFullName(BusError::Busy)) {
        // Its turn comes: the same call again, this transition's only one waiting.
        again_.start();
        return;
    } else if (reply.errorName().toStdString() == busErrorFullName(BusError::NoLauncher)) {
        say_(shotNotTakenText(target, reply.errorMessage().toStdString(), true));
        shots.clear();
    } else {
        say_(shotNotTakenText(target, reply.errorMessage().toStdString(), false));
        next = true;
    }
    // With three shots queued, one fired or refused leaves two; NoLauncher has already left none.
    if (next && !shots.empty())
        shots.erase(shots.begin());
    if (shots.empty())
        queue_.pop_front();
    step_ = Step::Aim;
    if (!queue_.empty())
        send();
}

} // namespace korvanel
