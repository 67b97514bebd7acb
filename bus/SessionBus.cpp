#include "SessionBus.h"

#include <QFileInfo>

namespace korvanel {

bool sessionBusNamed(const QProcessEnvironment &environment)
{
    if (!environment.value("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return true;
    const QString runtime = environment.value("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

} // namespace korvanel
