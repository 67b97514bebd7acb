#include "Aim.h"

#include <algorithm>
#include <cmath>

namespace korvanel {

namespace {

using std::chrono::milliseconds;

// One axis: `from` and `to` in degrees of a span of `span` degrees; `towardsEnd` grows the
// position, `towardsStart` shrinks it.
AxisMove planAxis(double from, double to, double span, Command towardsEnd, milliseconds endTravel,
                  Command towardsStart, milliseconds startTravel)
{
    from = std::clamp(from, 0.0, span);
    const bool intoStop = to <= 0 || to >= span;
    to = std::clamp(to, 0.0, span);
    const bool growing = intoStop ? to >= span : to > from;
    const milliseconds travel = growing ? endTravel : startTravel;
    double ms = std::abs(to - from) / span * static_cast<double>(travel.count());
    if (intoStop)
        ms += IntoStopMargin * static_cast<double>(travel.count());
    const milliseconds duration{std::lround(ms)};
    if (duration <= milliseconds::zero())
        return {};
    return {growing ? towardsEnd : towardsStart, duration, intoStop};
}

} // namespace

milliseconds TravelTimes::along(Command direction) const
{
    switch (direction) {
    case CmdRight:
        return right;
    case CmdLeft:
        return left;
    case CmdUp:
        return up;
    case CmdDown:
        return down;
    default:
        return milliseconds::zero();
    }
}

milliseconds TravelTimes::longest() const
{
    return std::max({right, left, up, down});
}

bool withinSpan(Position position, Span span)
{
    return position.pan >= 0 && position.pan <= span.pan && position.tilt >= 0 &&
           position.tilt <= span.tilt;
}

bool plausibleTravel(milliseconds travel)
{
    return travel >= MinTravel && travel <= MaxTravel;
}

bool plausibleTravel(const TravelTimes &travel)
{
    return plausibleTravel(travel.right) && plausibleTravel(travel.left) &&
           plausibleTravel(travel.up) && plausibleTravel(travel.down);
}

std::optional<TravelTimes> believableTravel(const std::optional<TravelTimes> &travel)
{
    if (travel && !plausibleTravel(*travel))
        return std::nullopt;
    return travel;
}

milliseconds homingBound(const std::optional<TravelTimes> &travel)
{
    if (!travel)
        return UncalibratedHomingBound;
    const double slower = static_cast<double>(std::max(travel->left, travel->down).count());
    return milliseconds{std::lround(HomingAllowance * slower)};
}

AimPlan planAim(Position from, Position to, const TravelTimes &travel, Span span)
{
    return {planAxis(from.pan, to.pan, span.pan, CmdRight, travel.right, CmdLeft, travel.left),
            planAxis(from.tilt, to.tilt, span.tilt, CmdUp, travel.up, CmdDown, travel.down)};
}

} // namespace korvanel
