#include "RemoteActivity.h"

#include "ActivityWords.h"
#include "BusNames.h"
#include "PrintableText.h"
#include "StderrLines.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace korvanel {

RemoteActivity::RemoteActivity(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus))
{
    poll_.setInterval(RemoteActivityPollMs);
    connect(&poll_, &QTimer::timeout, this, &RemoteActivity::ask);
}

void RemoteActivity::start()
{
    if (!StderrLines::keepsStatus())
        return;
    ++generation_;
    poll_.start();
}

void RemoteActivity::stop()
{
    ++generation_;
    poll_.stop();
    asking_ = false;
    if (!shown_.empty())
        show({});
}

void RemoteActivity::ask()
{
    // One question at a time: a service slow to answer is not flooded.
    if (asking_)
        return;
    asking_ = true;
    QDBusMessage get = QDBusMessage::createMethodCall(
        BusName, BusPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(BusInterface) << QStringLiteral("Activity");
    get.setAutoStartService(false);
    auto *answer = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    const unsigned asked = generation_;
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, asked] {
        answer->deleteLater();
        if (asked != generation_)
            return;
        asking_ = false;
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        if (reply.isError())
            return;
        // The service words it already; made printable all the same, as it comes from the bus.
        show(printable(reply.value().variant().toString().toStdString()));
    });
}

void RemoteActivity::show(const std::string &activity)
{
    if (activity == shown_)
        return;
    const bool newStage = !sameActivityStage(activity, shown_);
    shown_ = activity;
    StderrLines::status(activity, newStage);
}

} // namespace korvanel
