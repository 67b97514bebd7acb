#include "RemoteActivity.h"

#include "ActivityWords.h"
#include "BusNames.h"
#include "PrintableText.h"
#include "StderrLines.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace korvanel {

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString ActivityProperty = QStringLiteral("Activity");

} // namespace

RemoteActivity::RemoteActivity(QDBusConnection bus, QString owner, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), owner_(std::move(owner))
{
}

void RemoteActivity::start()
{
    if (!StderrLines::keepsStatus())
        return;
    const unsigned started = ++generation_;
    showing_ = false;
    if (!following_) {
        // The signal's sender is the owner's unique name: no other program's announcement of
        // korvanel's properties is taken for it.
        following_ = bus_.connect(owner_, QString::fromLatin1(BusPath), PropertiesInterface,
                                  QStringLiteral("PropertiesChanged"), this,
                                  SLOT(changed(QString, QVariantMap, QStringList)));
    }
    QTimer::singleShot(RemoteActivityDelayMs, this, [this, started] {
        if (started != generation_)
            return;
        showing_ = true;
        ask();
    });
}

void RemoteActivity::stop()
{
    ++generation_;
    showing_ = false;
    if (!shown_.empty())
        show({});
}

void RemoteActivity::changed(const QString &interface, const QVariantMap &properties,
                             const QStringList &)
{
    if (!showing_ || interface != QLatin1String(BusInterface))
        return;
    const auto activity = properties.constFind(ActivityProperty);
    if (activity != properties.constEnd())
        show(printable(activity->toString().toStdString()));
}

void RemoteActivity::ask()
{
    // Once a call: what it was doing before the first announcement this command sees.
    QDBusMessage get =
        QDBusMessage::createMethodCall(owner_, BusPath, PropertiesInterface, QStringLiteral("Get"));
    get << QString::fromLatin1(BusInterface) << ActivityProperty;
    get.setAutoStartService(false);
    auto *answer = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    const unsigned asked = generation_;
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, asked] {
        answer->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        // An announcement that came meanwhile is newer than this answer.
        if (asked != generation_ || reply.isError() || !shown_.empty())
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
