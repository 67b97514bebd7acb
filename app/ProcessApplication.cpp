#include "ProcessApplication.h"

#include "SessionBus.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace korvanel {

QCoreApplication &processApplication()
{
    if (QCoreApplication *there = QCoreApplication::instance())
        return *there;
    // The application keeps argc and argv as given: they stay for the process too.
    static char name[] = "korvanel";
    static char *argv[] = {name, nullptr};
    static int argc = 1;
    // Never destroyed: it would take the bus library's connections along, and the process's
    // exit handlers, which write the last stops, need none of it.
    static QCoreApplication *made = new QCoreApplication(argc, argv);
    return *made;
}

std::optional<QDBusConnection> namedSessionBus()
{
    if (!sessionBusNamed(QProcessEnvironment::systemEnvironment()))
        return std::nullopt;
    processApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

} // namespace korvanel
