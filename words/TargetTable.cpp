#include "TargetTable.h"

#include "DecimalText.h"
#include "DirectionWords.h"
#include "PrintableText.h"

#include <algorithm>
#include <array>

namespace korvanel {

namespace {

// A value with the unit of the key that holds it.
std::string amountText(std::chrono::milliseconds ms, const SettingsKey &key)
{
    return std::to_string(ms.count()) + ' ' + unitText(key.unit);
}

std::string amountText(double degrees, const SettingsKey &key)
{
    return shortDecimalText(degrees) + ' ' + unitText(key.unit);
}

std::string travelText(const std::optional<TravelTimes> &travel)
{
    if (!travel)
        return NotCalibratedText;
    std::string text;
    for (const Direction &direction : Directions)
        text += (text.empty() ? "" : ", ") + std::string(directionWord(direction.command).travel) +
                ' ' + amountText((*travel).*direction.travel, travelKey(direction));
    return text;
}

using Row = std::array<std::string, 3>;

// Columns two spaces apart, each as wide as its widest cell; the last cell is not padded.
std::string columns(const std::vector<Row> &rows)
{
    std::array<std::size_t, 3> width{};
    for (const Row &row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    std::string text;
    for (const Row &row : rows) {
        for (std::size_t c = 0; c + 1 < row.size(); ++c)
            text += row[c] + std::string(width[c] - row[c].size() + 2, ' ');
        text += row.back() + '\n';
    }
    return text;
}

} // namespace

std::string unitText(Unit unit)
{
    return unit == Unit::Degrees ? "degrees" : "ms";
}

TravelLine travelLineOf(const KnownPositions &positions, const std::string &port, bool onlyLauncher)
{
    const std::optional<TravelTimes> travel = travelFor(positions, port, onlyLauncher);
    const bool own = std::any_of(positions.portTravel.begin(), positions.portTravel.end(),
                                 [&port](const PortTravel &times) { return times.port == port; });
    return {own || !travel ? port : std::string(), travel};
}

std::string targetTable(const KnownPositions &positions, const std::vector<TravelLine> &travel,
                        std::string_view settingsFile)
{
    std::string text = "Settings: " + printable(settingsFile) + '\n';
    // Several launchers' lines under one another, after the heading.
    const char *heading = "Travel:   ";
    for (const TravelLine &line : travel) {
        text += heading + (line.port.empty() ? "" : printable(line.port) + ": ") +
                travelText(line.travel) + '\n';
        heading = "          ";
    }
    if (travel.empty())
        text += heading + travelText(std::nullopt) + '\n';
    text += "Span:     pan " + amountText(positions.span.pan, PanDegreesKey) + ", tilt " +
            amountText(positions.span.tilt, TiltDegreesKey) + '\n';
    text += "Shot:     " + amountText(positions.shot, ShotKey) + " of Fire\n";
    text += '\n';
    if (positions.targets.empty())
        return text + "No targets saved.\n";

    std::vector<Row> rows{{"Target", "Pan", "Tilt"}};
    for (const NamedTarget &target : positions.targets)
        rows.push_back(
            {printable(target.name), shortDecimalText(target.pan), shortDecimalText(target.tilt)});
    return text + columns(rows);
}

} // namespace korvanel
