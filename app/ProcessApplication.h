#pragma once

#include <QDBusConnection>

#include <optional>

class QCoreApplication;

namespace korvanel {

// The one application object of a korvanel that needs the event loop or the session bus
// without a window: the one there is, or one made now that lasts as long as the process. The
// bus library's connections serve the first application made; one made and dropped for a
// question would leave the session bus deaf to signals for the rest of the process.
QCoreApplication &processApplication();

// The session bus, through the process's application, when one is named and can be reached;
// nothing otherwise: no bus is started for a question nobody else could hear.
std::optional<QDBusConnection> namedSessionBus();

} // namespace korvanel
