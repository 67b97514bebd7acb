/*
 * Turns a chain already made ready into command line arguments that another korvanel can carry
 * out, and tells whether the settings served there would make it run differently. handedParts cuts
 * the chain at each target table and gives every stretch between its launcher, count and deadline.
 * servedSettingsOf puts one side's settings into the form the bus carries, and settingsDiffer
 * compares that form with the chain's own. Both take times through msOf, so a difference below a
 * millisecond does not count.
 */
#include "HandedChain.h"

#include "ActionArguments.h"
#include "Invocation.h"
#include "Messages.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace korvanel {

namespace {

// Held within 0 to 4294967295: a negative time becomes 0 and one too long becomes the maximum,
// where the bare cast would wrap round.
std::uint32_t msOf(std::chrono::milliseconds time)
{
    return static_cast<std::uint32_t>(std::clamp<std::chrono::milliseconds::rep>(
        time.count(), 0, std::numeric_limits<std::uint32_t>::max()));
}

template <typename Kind> bool uses(const std::vector<PlannedAction> &actions)
{
    return std::any_of(actions.begin(), actions.end(), [](const PlannedAction &action) {
        return std::holds_alternative<Kind>(action);
    });
}

// Homing or an aim before the chain measures travel times of its own.
bool goesByTravel(const std::vector<PlannedAction> &actions)
{
    // The first action that is a calibration, a homing or an aim decides: Calibrate then AimAt
    // gives false, AimAt then Calibrate gives true, and Fire alone falls through to false.
    for (const PlannedAction &action : actions) {
        if (std::holds_alternative<Calibrate>(action))
            return false;
        if (std::holds_alternative<Home>(action) || std::holds_alternative<AimAt>(action))
            return true;
    }
    return false;
}

bool sameFile(const QString &one, const QString &other)
{
    if (one == other)
        return true;
    const QString canonical = QFileInfo(one).canonicalFilePath();
    // Links to one file count as the same. The canonical path of a missing file is empty, so
    // without the first test two different missing files would match.
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace

std::string handedLauncher(const ActionSetup &setup)
{
    // The node stands in for an empty port. The result may still be empty, and handedParts then
    // leaves the device option out.
    if (setup.only)
        return setup.only->port.empty() && setup.only->node ? *setup.only->node : setup.only->port;
    return setup.port;
}

std::vector<HandedPart> handedParts(const ActionSetup &setup)
{
    const std::string launcher = handedLauncher(setup);
    std::vector<HandedPart> parts;
    std::vector<PlannedAction> running;
    // Ends the stretch gathered so far and empties it for the next. With nothing gathered it adds
    // no part, so a table at the start or two in a row leave no empty parts: Home, Fire,
    // ShowTargets, Calibrate becomes a part of 2 actions, the table, and a part of 1.
    const auto close = [&] {
        if (running.empty())
            return;
        HandedPart part;
        if (!launcher.empty())
            part.actions = {std::string(DeviceOption), launcher};
        for (const PlannedAction &action : running) {
            // The arguments the command line reads back as this very action.
            const std::vector<std::string> args = actionArguments(
                std::visit([](const auto &planned) -> Action { return planned; }, action));
            part.actions.insert(part.actions.end(), args.begin(), args.end());
        }
        part.count = running.size();
        part.calibrates = uses<Calibrate>(running);
        part.deadline = chainDeadline(running, setup.settings);
        parts.push_back(std::move(part));
        running.clear();
    };
    for (const PlannedAction &action : setup.actions) {
        if (std::holds_alternative<ShowTargets>(action)) {
            close();
            parts.push_back(HandedPart{true, {}, 1, {}});
        } else {
            running.push_back(action);
        }
    }
    // The last stretch has no table after it to end it.
    close();
    return parts;
}

ServedSettings servedSettingsOf(const KnownPositionsFile &file, const LauncherPick &pick)
{
    const KnownPositions &positions = file.positions;
    ServedSettings served;
    served.port = QString::fromStdString(pick.port);
    served.spanPan = positions.span.pan;
    served.spanTilt = positions.span.tilt;
    served.shotMs = msOf(positions.shot);
    // Without believable times travelKnown is left unset, and settingsDiffer goes by that flag
    // before it trusts the four times.
    if (const auto travel = believableTravel(travelFor(positions, pick.port, pick.onlyLauncher))) {
        served.travelKnown = true;
        served.rightMs = msOf(travel->right);
        served.leftMs = msOf(travel->left);
        served.upMs = msOf(travel->up);
        served.downMs = msOf(travel->down);
    }
    served.file = file.file;
    return served;
}

std::optional<ServedDifference> settingsDiffer(const ActionSetup &setup,
                                               const ServedSettings &served)
{
    // Its file cannot be read: the call is refused there, saying why.
    if (served.file.isEmpty())
        return std::nullopt;
    const std::vector<PlannedAction> &actions = setup.actions;
    const RunSettings &own = setup.settings;
    // A setting counts when the chain uses it, so a chain of Fire alone passes whatever the span.
    // The first difference found is the one returned.
    if (uses<AimAt>(actions) &&
        (served.spanPan != own.span.pan || served.spanTilt != own.span.tilt))
        return ServedDifference::Span;
    if (uses<Fire>(actions) && served.shotMs != msOf(own.shotTime))
        return ServedDifference::Shot;
    if (goesByTravel(actions)) {
        const std::optional<TravelTimes> travel = believableTravel(own.travel);
        // Two sides that both lack believable times agree; if one side has them and the other does
        // not, they differ.
        const bool same = travel ? served.travelKnown && served.rightMs == msOf(travel->right) &&
                                       served.leftMs == msOf(travel->left) &&
                                       served.upMs == msOf(travel->up) &&
                                       served.downMs == msOf(travel->down)
                                 : !served.travelKnown;
        if (!same)
            return ServedDifference::Travel;
    }
    if (uses<Calibrate>(actions) && !sameFile(setup.file, served.file))
        return ServedDifference::File;
    return std::nullopt;
}

} // namespace korvanel
