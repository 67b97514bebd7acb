#include "RunEnd.h"

#include "ExitStatus.h"
#include "Messages.h"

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

} // namespace korvanel
