#include "ScriptedSetup.h"

#include "CommandWords.h"
#include "IntegerText.h"

#include <chrono>

namespace korvanel {

bool applyScriptedSetup(ControlState &state, const std::vector<std::string> &args, TimePoint now)
{
    if (args.empty())
        return false;
    // The arguments were checked before the window existed; a duration that no longer parses
    // would be a caller's mistake, and ending at once is the safe reading of it.
    const auto duration = parseInteger(args.front()).value_or(0);
    state.Deadline = now + std::chrono::milliseconds(duration);
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (const auto selector = selectorForWord(args[i]))
            SetControl(state, *selector, true);
    }
    return true;
}

} // namespace korvanel
