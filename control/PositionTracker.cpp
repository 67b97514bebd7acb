#include "PositionTracker.h"

#include "EndStops.h"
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
}

void PositionTracker::endStopsSeen(TimePoint now, std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    catchUp(now);
    stopByte0_ = stopByte0;
    stopByte1_ = stopByte1;
    // Both ends of one axis at once cannot be true: such a report sets nothing.
    const bool left = stopByte1 & StopByte1Left;
    const bool right = stopByte1 & StopByte1Right;
    const bool down = stopByte0 & StopByte0Down;
    const bool up = stopByte0 & StopByte0Up;
    // A report is taken a moment after the launcher sent it, later still on a busy machine: one
    // that shows the stop the launcher is being driven away from tells where it was, and the
    // reckoning from that stop knows better where it is.
    const auto awayFrom = [this](Command towards, Command back) {
        return (sent_ & towards) && !(sent_ & back);
    };
    if (left != right && !(pan_ && awayFrom(left ? CmdRight : CmdLeft, left ? CmdLeft : CmdRight)))
        pan_ = left ? 0.0 : span_.pan;
    if (down != up && !(tilt_ && awayFrom(down ? CmdUp : CmdDown, down ? CmdDown : CmdUp)))
        tilt_ = down ? 0.0 : span_.tilt;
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
    return reckon(pan_, span_.pan, CmdRight, CmdLeft, now);
}

std::optional<double> PositionTracker::tilt(TimePoint now) const
{
    return reckon(tilt_, span_.tilt, CmdUp, CmdDown, now);
}

std::optional<double> PositionTracker::reckon(std::optional<double> degrees, double span,
                                              Command towardsEnd, Command towardsStart,
                                              TimePoint now) const
{
    if (!degrees)
        return std::nullopt;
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
