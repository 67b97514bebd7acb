/*
 * Turns ServedSettings into one D-Bus structure and back, and registers the type so that Qt can
 * use both operators.
 */
#include "ServedSettings.h"

#include <QDBusMetaType>

namespace korvanel {

QDBusArgument &operator<<(QDBusArgument &argument, const ServedSettings &settings)
{
    argument.beginStructure();
    // The order and types here make up the signature (sddubuuuus), so a change must be made in the
    // reader too. The four travel times share one type, and a mix-up among them would not show in
    // it.
    argument << settings.port << settings.spanPan << settings.spanTilt << settings.shotMs
             << settings.travelKnown << settings.rightMs << settings.leftMs << settings.upMs
             << settings.downMs << settings.file;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServedSettings &settings)
{
    argument.beginStructure();
    argument >> settings.port >> settings.spanPan >> settings.spanTilt >> settings.shotMs >>
        settings.travelKnown >> settings.rightMs >> settings.leftMs >> settings.upMs >>
        settings.downMs >> settings.file;
    argument.endStructure();
    return argument;
}

void registerServedSettings()
{
    qDBusRegisterMetaType<ServedSettings>();
}

} // namespace korvanel
