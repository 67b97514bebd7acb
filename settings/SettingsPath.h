#pragma once

#include "SettingsError.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <variant>

namespace korvanel {

// Where the settings file is: $XDG_CONFIG_HOME/korvanel/korvanel.conf, or
// $HOME/.config/korvanel/korvanel.conf when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. The base directory rules call a relative path invalid and say to ignore it; taking it
// would make the targets depend on the folder korvanel was started from. The environment is
// a parameter so that tests never touch the real home.
//
// A path is bytes, and the folder korvanel uses is the one those bytes name, UTF-8 or not.
// QProcessEnvironment keeps values only as decoded text, which loses bytes that are not
// UTF-8: where the value given is the process's own, its bytes are taken from the process.
std::variant<QString, SettingsError> settingsFilePath(const QProcessEnvironment &environment);

// The QString that carries a path's bytes to the callers and back to the functions of the
// settings file. UTF-8 is text as usual; a path that is not UTF-8 keeps each byte above 0x7f
// as a lone surrogate (0xdc80 to 0xdcff), which no decoded text holds, so pathBytes gives the
// bytes back exactly.
QString pathFromBytes(const QByteArray &bytes);
QByteArray pathBytes(const QString &path);

} // namespace korvanel
