#include "ServingKorvanel.h"

#include "LinuxLockHolder.h"
#include "ProcessApplication.h"
#include "SessionBus.h"

#include <QDBusConnection>

namespace korvanel {

std::optional<BusServer> servingKorvanel(const OwnerCheck &check)
{
    std::optional<QDBusConnection> bus = namedSessionBus();
    if (!bus)
        return std::nullopt;
    const std::optional<NameOwner> owner = korvanelNameOwner(*bus);
    if (!owner || !check(owner->pid, owner->uid))
        return std::nullopt;
    const int pid = static_cast<int>(owner->pid);
    // The window is a program of its own; a korvanel that serves the bus without it is the
    // service.
    return BusServer{pid, hid::executableName(pid) == "korvanel-window" ? BusFront::Window
                                                                        : BusFront::Service};
}

} // namespace korvanel
