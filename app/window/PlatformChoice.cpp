/*
 * Turns the session's environment variables into a Qt platform list, appends the offscreen
 * fallback, and reduces such lists to bare plugin names that can be compared with the platform
 * that started.
 */
#include "PlatformChoice.h"

namespace korvanel {

QString requestedPlatforms(const EnvironmentLookup &env)
{
    const QString chosen = env("QT_QPA_PLATFORM").trimmed();
    if (!chosen.isEmpty())
        return chosen;
    // What Qt picks by itself: Wayland first in a Wayland session, X otherwise.
    if (!env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return QStringLiteral("wayland;xcb");
    if (!env("DISPLAY").isEmpty())
        return QStringLiteral("xcb");
    return {};
}

QString platformsToTry(const QString &requested)
{
    // "wayland;xcb" becomes "wayland;xcb;offscreen"; an empty request gives "offscreen" alone,
    // with no empty entry in front.
    return requested.isEmpty() ? QStringLiteral("offscreen")
                               : requested + QStringLiteral(";offscreen");
}

QStringList platformNames(const QString &platforms)
{
    QStringList names;
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    return names;
}

} // namespace korvanel
