#include "LauncherFacts.h"

#include "Directions.h"

#include <cmath>
#include <utility>

namespace korvanel {

LauncherFacts::LauncherFacts(Span span, std::optional<TravelTimes> travel)
    : span_(span), travel_(believableTravel(travel)), tracker_(span, travel_)
{
}

void LauncherFacts::reportSeen(TimePoint now, std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    // A change in the end stops happened between the report before, which did not show it,
    // and this one: the midpoint halves the error a report period adds.
    const TimePoint between =
        lastReport_ && *lastReport_ < now ? *lastReport_ + (now - *lastReport_) / 2 : now;
    lastReport_ = now;
    stops_.seen(now, between, stopByte0, stopByte1);
    believe(now);
}

void LauncherFacts::lookAt(TimePoint now)
{
    believe(now);
}

void LauncherFacts::believe(TimePoint now)
{
    std::uint8_t held[2] = {stops_.heldBits(0, now), stops_.heldBits(1, now)};
    const std::uint8_t before[2] = {held0_, held1_};
    for (const Direction &direction : Directions) {
        const int b = direction.stopByte;
        if (!(held[b] & direction.mask) || (before[b] & direction.mask))
            continue;
        // Just come to hold: checked against where the launcher is reckoned before it is
        // taken for where the launcher is. Without travel times nothing is reckoned: a
        // position then comes from the stops alone.
        if (!travel_)
            continue;
        const bool pan = direction.axis == Axis::Pan;
        const std::optional<double> at = pan ? tracker_.pan(now) : tracker_.tilt(now);
        const double span = spanOf(span_, direction.axis);
        const double end = direction.towardsSpan ? span : 0.0;
        if (at && std::abs(*at - end) > EndStopTrust * span) {
            if (!disbelieved_)
                disbelieved_ = DisbelievedStop{direction.command, *at};
            held[b] = static_cast<std::uint8_t>(held[b] & ~direction.mask);
        }
    }
    held0_ = held[0];
    held1_ = held[1];
    tracker_.endStopsSeen(now, held0_, held1_, lastReport_);
}

void LauncherFacts::commandTaken(TimePoint now, Command command)
{
    if (command == CmdStop && taken_ != CmdStop)
        stillSince_ = now;
    taken_ = command;
    tracker_.commandSent(now, command);
}

void LauncherFacts::paused(TimePoint stoppedAt, TimePoint now)
{
    if (now <= stoppedAt)
        return;
    if (taken_ != CmdStop)
        stillSince_ = now;
    else if (stillSince_ != TimePoint::min())
        stillSince_ += now - stoppedAt;
    taken_ = CmdStop;
    tracker_.commandSent(stoppedAt, CmdStop);
    stops_.paused(now - stoppedAt);
    if (lastReport_)
        *lastReport_ += now - stoppedAt;
}

void LauncherFacts::forget()
{
    tracker_.forget();
    held0_ = held1_ = 0;
}

void LauncherFacts::reckonBy(TimePoint now, Span span, std::optional<TravelTimes> travel)
{
    travel_ = believableTravel(travel);
    if (span != span_) {
        span_ = span;
        tracker_ = PositionTracker(span, travel_);
        held0_ = held1_ = 0;
        return;
    }
    tracker_.setTravel(now, travel_);
}

std::optional<DisbelievedStop> LauncherFacts::takeDisbelieved()
{
    return std::exchange(disbelieved_, std::nullopt);
}

} // namespace korvanel
