#include "HandedLines.h"

#include "ExitStatus.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "StderrLines.h"
#include "StdoutText.h"
#include "TargetTable.h"

namespace korvanel {

namespace {

// The settings as they are now, which a calibration carried out before has kept its times in;
// nothing, said why, when the file cannot be read.
std::optional<KnownPositions> positionsNow(const ActionSetup &setup)
{
    auto read = readKnownPositions(setup.file);
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        sayOnStderr(programLine(settingsErrorText(*error)));
        return std::nullopt;
    }
    return std::get<KnownPositions>(std::move(read));
}

std::optional<TravelTimes> travelNow(const ActionSetup &setup, const KnownPositions &positions)
{
    return travelFor(positions, setup.port, setup.onlyLauncher);
}

} // namespace

// The table of --targets, with the travel times of the launcher the chain drives.
std::optional<int> showTargets(const ActionSetup &setup)
{
    const std::optional<KnownPositions> positions = positionsNow(setup);
    if (!positions)
        return ExitArgumentError;
    writeOnStdout(targetTable(*positions,
                              {travelLineOf(*positions, setup.port, setup.onlyLauncher)},
                              pathBytes(setup.file).toStdString()));
    return std::nullopt;
}

// Where the korvanel there kept the times of a calibration it carried out for the chain: the
// chain's launcher's section of the same file (settingsDiffer saw to it).
std::optional<int> showTravelKept(const ActionSetup &setup)
{
    const std::optional<KnownPositions> positions = positionsNow(setup);
    if (!positions)
        return ExitArgumentError;
    if (const std::optional<TravelTimes> travel = travelNow(setup, *positions))
        writeOnStdout(travelKeptText(*travel, pathBytes(setup.file).toStdString(), setup.port) +
                      '\n');
    return std::nullopt;
}

} // namespace korvanel
