#pragma once

#include <QDBusArgument>
#include <QMetaType>

namespace korvanel {

// Where the launcher points, as the bus carries it: (bdd) known, pan, tilt in degrees.
struct ServedPosition {
    bool known = false;
    double pan = 0;
    double tilt = 0;

    bool operator==(const ServedPosition &) const = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ServedPosition &position);
const QDBusArgument &operator>>(const QDBusArgument &argument, ServedPosition &position);

// Makes the type known to Qt's D-Bus marshalling; once is enough, more is harmless.
void registerServedPosition();

} // namespace korvanel

Q_DECLARE_METATYPE(korvanel::ServedPosition)
