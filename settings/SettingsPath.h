#pragma once

#include "SettingsError.h"

#include <QProcessEnvironment>
#include <QString>

#include <variant>

namespace korvanel {

// Where the settings file is: $XDG_CONFIG_HOME/korvanel/korvanel.conf, or
// $HOME/.config/korvanel/korvanel.conf when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. The base directory rules call a relative path invalid and say to ignore it; taking it
// would make the targets depend on the folder korvanel was started from. The environment is
// a parameter so that tests never touch the real home.
std::variant<QString, SettingsError> settingsFilePath(const QProcessEnvironment &environment);

} // namespace korvanel
