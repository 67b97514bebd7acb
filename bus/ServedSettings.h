#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace korvanel {

// What a chain served now would go by, as the bus carries it (the Settings property,
// (sddubuuuus)): the port of the launcher it would drive (empty when none is known), the span
// in degrees, one shot and the travel times in milliseconds (known: whether there are any to
// aim by), and the settings file a calibration keeps its times in (empty when it cannot be
// read). A command that hands its chain over holds them against its own.
struct ServedSettings {
    QString port;
    double spanPan = 0;
    double spanTilt = 0;
    std::uint32_t shotMs = 0;
    bool travelKnown = false;
    std::uint32_t rightMs = 0;
    std::uint32_t leftMs = 0;
    std::uint32_t upMs = 0;
    std::uint32_t downMs = 0;
    QString file;

    bool operator==(const ServedSettings &) const = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ServedSettings &settings);
const QDBusArgument &operator>>(const QDBusArgument &argument, ServedSettings &settings);

// Makes the type known to Qt's D-Bus marshalling; once is enough, more is harmless.
void registerServedSettings();

} // namespace korvanel

Q_DECLARE_METATYPE(korvanel::ServedSettings)
