#include "HeldEndStops.h"

#include "EndStops.h"

#include <algorithm>

namespace korvanel {

namespace {

std::size_t indexOf(Command direction)
{
    for (std::size_t i = 0; i < std::size(EndStopRules); ++i) {
        if (EndStopRules[i].withheld == direction)
            return i;
    }
    return 0;
}

bool bitIn(const EndStopRule &rule, std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    return (rule.stopByte == 0 ? stopByte0 : stopByte1) & rule.mask;
}

} // namespace

void HeldEndStops::seen(TimePoint now, TimePoint between, std::uint8_t stopByte0,
                        std::uint8_t stopByte1)
{
    for (std::size_t i = 0; i < std::size(EndStopRules); ++i) {
        Stop &stop = stops_[i];
        if (bitIn(EndStopRules[i], stopByte0, stopByte1)) {
            if (!stop.since) {
                stop.since = now;
                stop.sinceBetween = between;
                stop.released.reset();
            }
        } else if (stop.since) {
            // The direction was withheld from the report that showed it to this one.
            if (now - *stop.since < EndStopHold)
                stop.blips += now - *stop.since;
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
        if (s.since && now - *s.since < EndStopHold)
            next = std::min(next, *s.since + EndStopHold);
    }
    return next;
}

std::uint8_t HeldEndStops::heldBits(int stopByte, TimePoint now) const
{
    std::uint8_t bits = 0;
    for (const EndStopRule &rule : EndStopRules) {
        if (rule.stopByte == stopByte && holds(rule.withheld, now))
            bits = static_cast<std::uint8_t>(bits | rule.mask);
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
