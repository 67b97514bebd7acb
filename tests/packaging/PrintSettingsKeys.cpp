// Prints the keys of the settings file as korvanel reads them, one a line, for
// settings-keys.sh to hold the README's table of keys to: "[SECTION]|KEY|VALUES|DEFAULT",
// VALUES and DEFAULT worded as the README words them, DEFAULT empty for a key with none.
#include "DecimalText.h"
#include "SettingsKeys.h"
#include "TargetTable.h"

#include <iostream>
#include <string>

using namespace korvanel;

namespace {

std::string valuesText(const SettingsKey &key)
{
    if (key.unit == Unit::Degrees)
        return "above " + decimalText(key.least) + ", at most " + decimalText(key.most);
    return decimalText(key.least) + " to " + decimalText(key.most) + ' ' + unitText(key.unit);
}

std::string defaultText(const SettingsKey &key)
{
    const KnownPositions defaults;
    if (const auto *degrees = std::get_if<double Span::*>(&key.field))
        return decimalText(defaults.span.**degrees);
    if (const auto *ms = std::get_if<std::chrono::milliseconds KnownPositions::*>(&key.field))
        return std::to_string((defaults.**ms).count());
    return {}; // a travel time: none before a calibration
}

} // namespace

int main()
{
    for (const SettingsKey &key : SettingsKeys)
        std::cout << '[' << key.section << "]|" << key.key << '|' << valuesText(key) << '|'
                  << defaultText(key) << '\n';
    // A launcher's own travel times take the same values; the README calls its port PORT.
    for (const SettingsKey &key : SettingsKeys) {
        if (travelField(key))
            std::cout << '[' << portTravelSection("PORT") << "]|" << key.key << '|'
                      << valuesText(key) << "|\n";
    }
    // What the device names is checked against the launchers there are.
    std::cout << '[' << LauncherSection << "]|" << DeviceKey << "||\n";
    // Targets take any name; the README calls it NAME.
    std::cout << '[' << TargetsSection << "]|NAME||\n";
}
