#include "SettingsPath.h"

#include <QDir>

namespace korvanel {

namespace {

// The variable's value when it names an absolute path, else empty.
QString absolutePath(const QProcessEnvironment &environment, const char *name)
{
    const QString value = environment.value(QLatin1String(name));
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QString();
}

} // namespace

std::variant<QString, SettingsError> settingsFilePath(const QProcessEnvironment &environment)
{
    QString configHome = absolutePath(environment, "XDG_CONFIG_HOME");
    if (configHome.isEmpty()) {
        const QString home = absolutePath(environment, "HOME");
        if (home.isEmpty())
            return SettingsError{SettingsError::Kind::NoPlace,
                                 {},
                                 {},
                                 {},
                                 "XDG_CONFIG_HOME and HOME are both unset, empty or relative"};
        configHome = home + QLatin1String("/.config");
    }
    return QDir::cleanPath(configHome + QLatin1String("/korvanel/korvanel.conf"));
}

} // namespace korvanel
