#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>

#include <memory>

namespace korvanel {

class ActionService;
class TwPindle;

// The window serves other programs on `connection` when nobody else serves korvanel's name
// there: their chains run as H does, and a lost bus stops the one running and is said on the
// light. None when the name is taken: the window then goes on by itself.
std::unique_ptr<ActionService> serveThrough(TwPindle &wPindle, QDBusConnection connection,
                                            QProcessEnvironment environment);

} // namespace korvanel
