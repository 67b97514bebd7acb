/*
 * Turns single reports into a history for each direction, so that a switch that stays closed can
 * be told from one that closes briefly. Only seen() and paused() change that history; the other
 * methods read it. Hold times and blips count from the moment of the report itself, while
 * showingSince() and releasedAt() give the estimated moment between two reports.
 */
#include "HeldEndStops.h"

#include "Directions.h"

#include <algorithm>

namespace korvanel {

namespace {

std::size_t indexOf(Command direction)
{
    for (std::size_t i = 0; i < std::size(Directions); ++i) {
        if (Directions[i].command == direction)
            return i;
    }
    // A value that matches no entry, such as two directions combined, reads the first entry's
    // stop, so callers pass one direction at a time.
    return 0;
}

} // namespace

void HeldEndStops::seen(TimePoint now, TimePoint between, std::uint8_t stopByte0,
                        std::uint8_t stopByte1)
{
    for (std::size_t i = 0; i < std::size(Directions); ++i) {
        Stop &stop = stops_[i];
        if (stopShows(Directions[i], stopByte0, stopByte1)) {
            // Only the first report of a showing sets the start; resetting it on later ones would
            // keep the stop from ever holding.
            if (!stop.since) {
                stop.since = now;
                stop.sinceBetween = between;
                stop.released.reset();
            }
        } else if (stop.since) {
            // The direction was withheld from the report that showed it to this one.
            if (now - *stop.since < EndStopHold)
                stop.blips += now - *stop.since;
            // Cleared only after the blip is added, which needs the start: gone after 60 ms adds
            // 60 ms, gone after 100 ms adds nothing, since it held.
            stop.since.reset();
            stop.sinceBetween.reset();
            stop.released = between;
        }
    }
    byte0_ = stopByte0;
    byte1_ = stopByte1;
}

const HeldEndStops::Stop &HeldEndStops::stop(Command direction) const
{
    return stops_[indexOf(direction)];
}

bool HeldEndStops::shows(Command direction) const
{
    return stop(direction).since.has_value();
}

Command HeldEndStops::oppositeShowing() const
{
    for (const Axis axis : {Axis::Pan, Axis::Tilt}) {
        const Command start = directionOn(axis, false);
        const Command end = directionOn(axis, true);
        if (shows(start) && shows(end))
            return static_cast<Command>(start | end);
    }
    return CmdStop;
}

bool HeldEndStops::holds(Command direction, TimePoint now) const
{
    const Stop &s = stop(direction);
    return s.since && now - *s.since >= EndStopHold;
}

std::optional<TimePoint> HeldEndStops::showingSince(Command direction) const
{
    return stop(direction).sinceBetween;
}

TimePoint HeldEndStops::nextHold(TimePoint now) const
{
    TimePoint next = TimePoint::max();
    for (const Stop &s : stops_) {
        // Stops that hold already are left out, or their past moment would win the minimum.
        if (s.since && now - *s.since < EndStopHold)
            next = std::min(next, *s.since + EndStopHold);
    }
    return next;
}

std::uint8_t HeldEndStops::heldBits(int stopByte, TimePoint now) const
{
    std::uint8_t bits = 0;
    for (const Direction &direction : Directions) {
        if (direction.stopByte == stopByte && holds(direction.command, now))
            bits = static_cast<std::uint8_t>(bits | direction.mask);
    }
    return bits;
}

Clock::duration HeldEndStops::blipped(Command direction) const
{
    return stop(direction).blips;
}

std::optional<TimePoint> HeldEndStops::releasedAt(Command direction) const
{
    return stop(direction).released;
}

void HeldEndStops::paused(Clock::duration pause)
{
    // Shifting the moments keeps ages unchanged: a stop 40 ms old before a 5 s pause is still 40
    // ms old after it. Blips are durations and stay.
    for (Stop &s : stops_) {
        if (s.since)
            *s.since += pause;
        if (s.sinceBetween)
            *s.sinceBetween += pause;
        if (s.released)
            *s.released += pause;
    }
}

} // namespace korvanel
