#include "SessionBus.h"

#include "BusNames.h"

#include <QDBusMessage>
#include <QFileInfo>

namespace korvanel {

bool sessionBusNamed(const QProcessEnvironment &environment)
{
    if (!environment.value("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return true;
    const QString runtime = environment.value("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

namespace {

// The bus daemon answers at once; a daemon that does not is not waited for as long as the bus
// library would wait.
constexpr int DaemonCallMs = 5000;

// One question to the bus daemon about `name`; its one answer, or nothing.
std::optional<QVariant> askDaemon(QDBusConnection &bus, const char *method, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
    call << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, DaemonCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().front();
}

} // namespace

std::optional<NameOwner> korvanelNameOwner(QDBusConnection &bus)
{
    const auto unique = askDaemon(bus, "GetNameOwner", QString::fromLatin1(BusName));
    if (!unique || unique->metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString owner = unique->toString();
    const auto pid = askDaemon(bus, "GetConnectionUnixProcessID", owner);
    const auto uid = askDaemon(bus, "GetConnectionUnixUser", owner);
    if (!pid || !uid || pid->metaType() != QMetaType::fromType<uint>() ||
        uid->metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return NameOwner{owner, pid->toUInt(), uid->toUInt()};
}

} // namespace korvanel
