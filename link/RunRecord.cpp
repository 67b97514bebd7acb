#include "RunRecord.h"

namespace korvanel {

void RunRecord::noteLauncher(const LauncherState &state)
{
    if (state.drivability == Drivability::Drivable)
        launcherDriven = true;
    else
        lastUndrivable = state;
}

} // namespace korvanel
