/*
 * Carries a ServedPosition over D-Bus as one structure, with a writer and a reader that must agree
 * on field order.
 */
#include "ServedPosition.h"

#include <QDBusMetaType>

namespace korvanel {

QDBusArgument &operator<<(QDBusArgument &argument, const ServedPosition &position)
{
    argument.beginStructure();
    argument << position.known << position.pan << position.tilt;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServedPosition &position)
{
    argument.beginStructure();
    // Pan and tilt are both doubles, so swapping them here would raise no type error.
    argument >> position.known >> position.pan >> position.tilt;
    argument.endStructure();
    return argument;
}

void registerServedPosition()
{
    qDBusRegisterMetaType<ServedPosition>();
}

} // namespace korvanel
