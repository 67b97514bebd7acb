#include "PositionTracker.h"

#include "Directions.h"
#include "Tick.h"

#include <algorithm>

namespace korvanel {

PositionTracker::PositionTracker(Span span, std::optional<TravelTimes> travel)
    : span_(span), travel_(travel)
{
}

void PositionTracker::commandSent(TimePoint now, Command command)
{
    catchUp(now);
    sent_ = command;
    if (command & (CmdLeft | CmdRight))
        panDriven_ = std::max(panDriven_, now);
    if (command & (CmdUp | CmdDown))
        tiltDriven_ = std::max(tiltDriven_, now);
}

void PositionTracker::endStopsSeen(TimePoint now, std::uint8_t stopByte0, std::uint8_t stopByte1,
                                   std::optional<TimePoint> reportedAt)
{
    catchUp(now);
    const TimePoint reported = reportedAt.value_or(now);
    stopByte0_ = stopByte0;
    stopByte1_ = stopByte1;
    for (const Direction &direction : Directions) {
        // Both ends of one axis at once cannot be true: such a report sets nothing.
        if (!stopShows(direction, stopByte0, stopByte1) ||
            stopShows(*directionOf(direction.opposite), stopByte0, stopByte1))
            continue;
        // A report is taken a moment after the launcher sent it, later still on a busy
        // machine: one that shows the stop the launcher is being driven away from tells where
        // it was, and the reckoning from that stop knows better where it is.
        std::optional<double> &degrees = direction.axis == Axis::Pan ? pan_ : tilt_;
        const bool awayFrom = (sent_ & direction.opposite) && !(sent_ & direction.command);
        // Reports wait while the event loop is held up: one from before the axis moved off.
        const bool stale = reported < (direction.axis == Axis::Pan ? panDriven_ : tiltDriven_);
        if (!(degrees && (awayFrom || stale)))
            degrees = direction.towardsSpan ? spanOf(span_, direction.axis) : 0.0;
    }
}

void PositionTracker::setTravel(TimePoint now, std::optional<TravelTimes> travel)
{
    catchUp(now);
    travel_ = travel;
}

void PositionTracker::forget()
{
    pan_.reset();
    tilt_.reset();
}

std::optional<Position> PositionTracker::position(TimePoint now) const
{
    const std::optional<double> panNow = pan(now);
    const std::optional<double> tiltNow = tilt(now);
    if (!panNow || !tiltNow)
        return std::nullopt;
    return Position{*panNow, *tiltNow};
}

std::optional<double> PositionTracker::pan(TimePoint now) const
{
    return reckon(pan_, Axis::Pan, now);
}

std::optional<double> PositionTracker::tilt(TimePoint now) const
{
    return reckon(tilt_, Axis::Tilt, now);
}

std::optional<double> PositionTracker::reckon(std::optional<double> degrees, Axis axis,
                                              TimePoint now) const
{
    if (!degrees)
        return std::nullopt;
    const double span = spanOf(span_, axis);
    const Command towardsEnd = directionOn(axis, true);
    const Command towardsStart = directionOn(axis, false);
    const Command moving = commandInForce(sent_, false, stopByte0_, stopByte1_);
    const bool growing = moving & towardsEnd;
    if (growing == static_cast<bool>(moving & towardsStart))
        return degrees; // still, or both ways at once
    if (!travel_)
        return std::nullopt;
    const std::chrono::duration<double, std::milli> travel =
        travel_->along(growing ? towardsEnd : towardsStart);
    if (travel.count() <= 0)
        return std::nullopt;
    const std::chrono::duration<double, std::milli> elapsed =
        std::max(now - since_, Clock::duration::zero());
    const double moved = span * (elapsed / travel);
    return std::clamp(growing ? *degrees + moved : *degrees - moved, 0.0, span);
}

void PositionTracker::catchUp(TimePoint now)
{
    pan_ = pan(now);
    tilt_ = tilt(now);
    since_ = std::max(since_, now);
}

} // namespace korvanel
