#include "SettingsPath.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace korvanel {

namespace {

constexpr char16_t EscapedByte = 0xdc00; // plus the byte, 0x80 to 0xff

bool isEscapedByte(QChar unit)
{
    return unit.unicode() >= EscapedByte + 0x80 && unit.unicode() <= EscapedByte + 0xff;
}

// The variable's bytes when it names an absolute path, else empty.
QByteArray absolutePath(const QProcessEnvironment &environment, const char *name)
{
    const QString value = environment.value(QLatin1String(name));
    const QByteArray own = qgetenv(name);
    const QByteArray bytes = value == QString::fromLocal8Bit(own) ? own : QFile::encodeName(value);
    return bytes.startsWith('/') ? bytes : QByteArray();
}

} // namespace

QString pathFromBytes(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value < 0x80 ? QChar(value)
                                 : QChar(static_cast<char16_t>(EscapedByte + value)));
    }
    return text;
}

QByteArray pathBytes(const QString &path)
{
    const bool escaped = std::any_of(path.begin(), path.end(), isEscapedByte) &&
                         std::all_of(path.begin(), path.end(), [](QChar unit) {
                             return unit.unicode() < 0x80 || isEscapedByte(unit);
                         });
    if (!escaped)
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size());
    for (const QChar unit : path)
        bytes.append(static_cast<char>(unit.unicode() < 0x80 ? unit.unicode()
                                                             : unit.unicode() - EscapedByte));
    return bytes;
}

std::variant<QString, SettingsError> settingsFilePath(const QProcessEnvironment &environment)
{
    QByteArray configHome = absolutePath(environment, "XDG_CONFIG_HOME");
    if (configHome.isEmpty()) {
        const QByteArray home = absolutePath(environment, "HOME");
        if (home.isEmpty())
            return SettingsError{
                SettingsError::Kind::NoPlace, {}, {}, {}, SettingsError::Why::NoConfigHome};
        configHome = home + "/.config";
    }
    return QDir::cleanPath(pathFromBytes(configHome + "/korvanel/korvanel.conf"));
}

} // namespace korvanel
