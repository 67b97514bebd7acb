#include "Aim.h"

#include "Directions.h"

#include <algorithm>
#include <cmath>

namespace korvanel {

namespace {

using std::chrono::milliseconds;

// One axis: `from` and `to` in degrees of its span, each way at the speed of that direction.
AxisMove planAxis(Axis axis, double from, double to, const TravelTimes &travel, Span spans)
{
    const double span = spanOf(spans, axis);
    from = std::clamp(from, 0.0, span);
    const bool intoStop = to <= 0 || to >= span;
    to = std::clamp(to, 0.0, span);
    const bool growing = intoStop ? to >= span : to > from;
    const Command direction = directionOn(axis, growing);
    const milliseconds full = travel.along(direction);
    double ms = std::abs(to - from) / span * static_cast<double>(full.count());
    if (intoStop)
        ms += IntoStopMargin * static_cast<double>(full.count());
    const milliseconds duration{std::lround(ms)};
    if (duration <= milliseconds::zero())
        return {};
    return {direction, duration, intoStop};
}

} // namespace

milliseconds TravelTimes::along(Command direction) const
{
    const Direction *row = directionOf(direction);
    return row ? this->*row->travel : milliseconds::zero();
}

milliseconds TravelTimes::longest() const
{
    milliseconds longest = milliseconds::min();
    for (const Direction &direction : Directions)
        longest = std::max(longest, this->*direction.travel);
    return longest;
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
    return std::all_of(std::begin(Directions), std::end(Directions),
                       [&travel](const Direction &direction) {
                           return plausibleTravel(travel.*direction.travel);
                       });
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
    return {planAxis(Axis::Pan, from.pan, to.pan, travel, span),
            planAxis(Axis::Tilt, from.tilt, to.tilt, travel, span)};
}

} // namespace korvanel
