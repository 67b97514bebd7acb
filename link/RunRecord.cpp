#include "RunRecord.h"

namespace korvanel {

void RunRecord::noteLauncher(const LauncherState &state)
{
    if (drivableNow(state))
        launcherDriven = true;
    else
        lastUndrivable = state;
}

} // namespace korvanel
