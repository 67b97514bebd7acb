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

} // namespace korvanel
