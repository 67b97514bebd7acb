#include "ScriptedSetup.h"

namespace korvanel {

bool applyScriptedSetup(ControlState &state, const std::optional<ScriptedRun> &run, TimePoint now)
{
    if (!run)
        return false;
    state.Deadline = now + run->duration;
    for (const Selector selector : run->controls)
        SetControl(state, selector, true);
    return true;
}

} // namespace korvanel
