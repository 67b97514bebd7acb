#pragma once

#include <QString>

namespace korvanel {

// Qt's own messages for the whole run, each as a line through StderrLines. A fatal message,
// and a warning that the display connection broke, write the stops first: Qt ends the
// process right after them, the Wayland client with _exit(), which runs no exit handler.
void installQtMessageHandler();

// Whether Qt's message `text` says the connection to the display broke.
bool announcesDisplayLoss(const QString &text);

} // namespace korvanel
