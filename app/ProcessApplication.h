#pragma once

class QCoreApplication;

namespace korvanel {

// The one application object of a korvanel that needs the event loop or the session bus
// without a window: the one there is, or one made now that lasts as long as the process. The
// bus library's connections serve the first application made; one made and dropped for a
// question would leave the session bus deaf to signals for the rest of the process.
QCoreApplication &processApplication();

} // namespace korvanel
