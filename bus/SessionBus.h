#pragma once

#include <QProcessEnvironment>

namespace korvanel {

// Whether `environment` names a session bus: its address, or the user's bus socket in
// XDG_RUNTIME_DIR. Without either, the bus library would start a bus of its own (through
// X11), which would serve nobody: korvanel then neither serves nor hands anything over.
bool sessionBusNamed(const QProcessEnvironment &environment);

} // namespace korvanel
