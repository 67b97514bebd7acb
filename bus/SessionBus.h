#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace korvanel {

// Whether `environment` names a session bus: its address, or the user's bus socket in
// XDG_RUNTIME_DIR. Without either, the bus library would start a bus of its own (through
// X11), which would serve nobody: korvanel then neither serves nor hands anything over.
bool sessionBusNamed(const QProcessEnvironment &environment);

// Who owns io.github.korvanel.Korvanel1 on a bus, as the bus tells it: its unique name, its
// process and its user.
struct NameOwner {
    QString unique;
    unsigned pid = 0;
    unsigned uid = 0;

    bool operator==(const NameOwner &) const = default;
};

// The owner of korvanel's name on `bus`; nothing when nobody owns it or the bus does not say
// who. Asks the bus alone: no korvanel is started for it.
std::optional<NameOwner> korvanelNameOwner(QDBusConnection &bus);

} // namespace korvanel
