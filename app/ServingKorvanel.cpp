#include "ServingKorvanel.h"

#include "LinuxLockHolder.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcessEnvironment>

#include <memory>

namespace korvanel {

std::optional<BusServer> servingKorvanel(const OwnerCheck &check)
{
    if (!sessionBusNamed(QProcessEnvironment::systemEnvironment()))
        return std::nullopt;
    // The bus library wants an application; the program's own, when it has one.
    char name[] = "korvanel";
    char *argv[] = {name, nullptr};
    int argc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const std::optional<NameOwner> owner = korvanelNameOwner(bus);
    if (!owner || !check(owner->pid, owner->uid))
        return std::nullopt;
    const int pid = static_cast<int>(owner->pid);
    // The window is a program of its own; a korvanel that serves the bus without it is the
    // service.
    return BusServer{pid, hid::executableName(pid) == "korvanel-window" ? BusFront::Window
                                                                        : BusFront::Service};
}

} // namespace korvanel
