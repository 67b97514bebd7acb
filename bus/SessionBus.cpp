#include "SessionBus.h"

#include "BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>

namespace korvanel {

bool sessionBusNamed(const QProcessEnvironment &environment)
{
    if (!environment.value("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return true;
    const QString runtime = environment.value("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

std::optional<NameOwner> korvanelNameOwner(QDBusConnection &bus)
{
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return std::nullopt;
    const QDBusReply<QString> unique = daemon->serviceOwner(BusName);
    if (!unique.isValid())
        return std::nullopt;
    const QDBusReply<uint> pid = daemon->servicePid(unique.value());
    const QDBusReply<uint> uid = daemon->serviceUid(unique.value());
    if (!pid.isValid() || !uid.isValid())
        return std::nullopt;
    return NameOwner{unique.value(), pid.value(), uid.value()};
}

} // namespace korvanel
