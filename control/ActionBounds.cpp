/*
 * Reckons how long actions may take, one at a time in actionBound and summed with slack in
 * chainDeadline. Homing and aims go by the travel times that believableTravel lets through.
 */
#include "ActionBounds.h"

#include <algorithm>
#include <cmath>

namespace korvanel {

using std::chrono::milliseconds;

milliseconds scaledTime(milliseconds time, double factor)
{
    return milliseconds{std::lround(static_cast<double>(time.count()) * factor)};
}

milliseconds actionBound(const PlannedAction &action, const RunSettings &settings,
                         bool positionKnown)
{
    const std::optional<TravelTimes> travel = believableTravel(settings.travel);
    const milliseconds homing = homingBound(travel);
    if (std::holds_alternative<Home>(action))
        return homing;
    if (std::holds_alternative<Calibrate>(action))
        return UncalibratedHomingBound + 4 * MaxTravel;
    if (std::holds_alternative<AimAt>(action)) {
        // ActionRun::begin refuses an aim without travel times at once, so it needs no time.
        if (!travel)
            return milliseconds{0};
        // A move, up to its bound when it drives into a stop, and a correction.
        const milliseconds moves =
            scaledTime(travel->longest(), HomingAllowance + 1 + IntoStopMargin);
        return positionKnown ? moves : homing + moves;
    }
    // Three shots of 500 ms come to 3 * (300 + 500) = 2400 ms.
    if (const auto *fire = std::get_if<Fire>(&action))
        return fire->shots * (StillBeforeShot + std::max(settings.shotTime, milliseconds{1}));
    return milliseconds{0};
}

milliseconds chainDeadline(const std::vector<PlannedAction> &actions, RunSettings settings)
{
    milliseconds total{0};
    for (const PlannedAction &action : actions) {
        if (std::holds_alternative<ShowTargets>(action))
            continue;
        total += actionBound(action, settings, false) + DeadlineSlack;
        // What the calibration will measure is not known yet, so later actions count with the
        // slowest travel; settings is a copy, so the caller's stays unchanged.
        if (std::holds_alternative<Calibrate>(action))
            settings.travel = TravelTimes{MaxTravel, MaxTravel, MaxTravel, MaxTravel};
    }
    return total;
}

} // namespace korvanel
