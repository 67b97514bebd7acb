#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace korvanel {

// Looks up an environment variable; empty when unset.
using EnvironmentLookup = std::function<QString(const char *name)>;

// The Qt platforms to try, in order and separated by ';', for what the environment asks:
// QT_QPA_PLATFORM when set, otherwise what Qt would pick from the session by itself. Empty
// when nothing names a display.
QString requestedPlatforms(const EnvironmentLookup &env);

// What Qt is told to try: the requested platforms, then the offscreen one to fall back on.
QString platformsToTry(const QString &requested);

// The plugin names of a platform list such as "wayland;xcb:option=1".
QStringList platformNames(const QString &platforms);

} // namespace korvanel
