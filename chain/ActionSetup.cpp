/*
 * Makes a chain ready to run, or gives the line and exit status for why it cannot start. Settings
 * errors come first, then unknown target names, aims outside the span and missing travel times,
 * and the first failure found is the one returned. What passes is gathered into an ActionSetup
 * with the settings for the run.
 */
#include "ActionSetup.h"

#include "ExitStatus.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "TargetWords.h"

namespace korvanel {

std::variant<ActionSetup, ActionSetupFailure>
prepareActions(const ActionChain &chain,
               const std::variant<KnownPositionsFile, SettingsError> &read,
               const LauncherPick &pick)
{
    if (const auto *error = std::get_if<SettingsError>(&read))
        return ActionSetupFailure{programLine(settingsErrorText(*error)), ExitArgumentError};
    const QString &path = std::get<KnownPositionsFile>(read).file;
    const KnownPositions &positions = std::get<KnownPositionsFile>(read).positions;
    const std::optional<TravelTimes> travel = travelFor(positions, pick.port, pick.onlyLauncher);

    const auto planned =
        planActions(chain, [&positions](const std::string &name) -> std::optional<Position> {
            const auto found = findTarget(positions, name);
            if (const auto *target = std::get_if<NamedTarget>(&found))
                return Position{target->pan, target->tilt};
            return std::nullopt;
        });
    if (const auto *unknown = std::get_if<UnknownTarget>(&planned)) {
        // Looked up again because the plan hands back only the name, while the message needs the
        // NoSuchTarget details.
        const auto found = findTarget(positions, unknown->name);
        return ActionSetupFailure{programLine(noSuchTargetText(std::get<NoSuchTarget>(found))),
                                  ExitArgumentError};
    }
    const std::vector<PlannedAction> &actions = std::get<std::vector<PlannedAction>>(planned);
    for (const PlannedAction &action : actions) {
        const auto *aim = std::get_if<AimAt>(&action);
        if (aim && !withinSpan({aim->pan, aim->tilt}, positions.span))
            return ActionSetupFailure{outsideSpanText(*aim, spanRangeText(positions.span)),
                                      ExitArgumentError};
    }
    // Travel times matter only if an aim comes before any calibration in the chain; a chain that
    // calibrates first may start without them.
    if (aimsBeforeCalibrating(actions) && !(travel && plausibleTravel(*travel)))
        return ActionSetupFailure{aimNotCalibratedText(), ExitActionUnfinished};
    // The copy carries the travel times picked for this launcher, so the table shows the same ones
    // the run uses.
    KnownPositions shown = positions;
    shown.travel = travel;
    // Filled by position, so it depends on the member order of ActionSetup; the launcher choice is
    // left empty here.
    ActionSetup setup{actions,     {positions.span, travel, positions.shot}, shown, path, pick.port,
                      std::nullopt};
    setup.onlyLauncher = pick.onlyLauncher;
    setup.given = chain.actions;
    return setup;
}

// An empty chain also gives true, as no action contradicts it.
bool onlyShowsTargets(const std::vector<PlannedAction> &actions)
{
    for (const PlannedAction &action : actions) {
        if (!std::holds_alternative<ShowTargets>(action))
            return false;
    }
    return true;
}

} // namespace korvanel
