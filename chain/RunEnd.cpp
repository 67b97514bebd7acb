/*
 * Picks the exit status and closing lines of a finished run from its record. The checks go in a
 * fixed order and the first that matches decides, so a stop that was not written outranks every
 * other outcome. chainRunEnd starts from the verdict of actionsRunEnd and writes the settings file
 * only when that is ExitDone.
 */
#include "RunEnd.h"

#include "ExitStatus.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsPath.h"
#include "SettingsWords.h"

namespace korvanel {

RunEnd runEnd(const RunRecord &record, bool scripted)
{
    if (!record.everyStopWritten)
        return {ExitStopNotWritten, {}};
    if (!scripted || record.launcherDriven)
        return {ExitDone, {}};
    if (record.lastUndrivable)
        return {ExitNoDrivableLauncher, undrivenRunText(*record.lastUndrivable)};
    return {ExitDone, noLauncherSeenText()};
}

RunEnd actionsRunEnd(const RunRecord &record, const std::vector<PlannedAction> &actions)
{
    if (!record.everyStopWritten)
        return {ExitStopNotWritten, {}};
    if (record.actionFault) {
        const RunFault &fault = *record.actionFault;
        // The index is checked before use; one past the end falls back to Home, so runFaultText
        // still has an action to word.
        const PlannedAction action =
            fault.action < actions.size() ? actions[fault.action] : PlannedAction{Home{}};
        return {ExitActionUnfinished, runFaultText(fault, action)};
    }
    if (record.launcherLostDuringActions)
        return {ExitNoLauncher, launcherLostDuringActionsText()};
    if (!record.launcherDriven) {
        if (record.lastUndrivable)
            return {ExitNoDrivableLauncher, undrivenRunText(*record.lastUndrivable)};
        return {ExitNoLauncher, noLauncherForActionsText()};
    }
    if (!record.actionsDone)
        return {ExitActionUnfinished, actionsInterruptedText()};
    return {ExitDone, {}};
}

RunEnd chainRunEnd(const ActionSetup &setup, const RunRecord &record,
                   const std::optional<TravelTimes> &measured)
{
    RunEnd end = actionsRunEnd(record, setup.actions);
    // Times from a calibration are not saved when a later action of the same chain fails, since
    // the status is then no longer ExitDone.
    if (end.status != ExitDone || !measured)
        return end;
    if (const auto error = saveTravel(setup.file, *measured, setup.port))
        return RunEnd{ExitWriteFailed, travelNotKeptText(*error, *measured, setup.port)};
    end.kept = travelKeptText(*measured, pathBytes(setup.file).toStdString(), setup.port);
    return end;
}

} // namespace korvanel
