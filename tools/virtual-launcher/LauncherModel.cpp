#include "LauncherModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvanel::vlauncher {

std::optional<std::uint8_t> decodeOutput(std::span<const std::uint8_t> data)
{
    if (data.size() < 2 || data[0] != 0)
        return std::nullopt;
    return data[1];
}

int toSteps(double fraction, Limits limits)
{
    if (fraction <= 0.0)
        return limits.min;
    if (fraction >= 1.0)
        return limits.max;
    // 64 bits: a span from a negative MIN may not fit an int.
    const std::int64_t span = std::int64_t(limits.max) - limits.min;
    std::int64_t steps = limits.min + std::llround(fraction * double(span));
    if (span >= 2)
        steps = std::clamp<std::int64_t>(steps, limits.min + 1, limits.max - 1);
    return static_cast<int>(steps);
}

namespace {

bool onPan(StopSwitch stop)
{
    return stop == StopSwitch::Left || stop == StopSwitch::Right;
}

// The fraction of its axis where the switch's own limit lies.
double limitOf(StopSwitch stop)
{
    return stop == StopSwitch::Right || stop == StopSwitch::Up ? 1.0 : 0.0;
}

void show(InputReport &report, StopSwitch stop)
{
    switch (stop) {
    case StopSwitch::Up:
        report[0] |= StopUp;
        break;
    case StopSwitch::Down:
        report[0] |= StopDown;
        break;
    case StopSwitch::Left:
        report[1] |= StopLeft;
        break;
    case StopSwitch::Right:
        report[1] |= StopRight;
        break;
    }
}

} // namespace

LauncherModel::LauncherModel(const ModelConfig &config, Time start)
    : config_(config), from_(config.start), commandAt_(start),
      falsePassed_(config.falseStops.size()), stuckSince_(config.stuckStops.size()),
      arrivedAt_(config.dropoutStops.size())
{
    for (std::size_t i = 0; i < config_.dropoutStops.size(); ++i) {
        const StopSwitch stop = config_.dropoutStops[i].stop;
        if ((onPan(stop) ? from_.pan : from_.tilt) == limitOf(stop))
            arrivedAt_[i] = start;
    }
}

std::optional<Time> LauncherModel::reaches(StopSwitch stop, double fraction) const
{
    const bool pan = onPan(stop);
    const double from = pan ? from_.pan : from_.tilt;
    const bool towardMax = command_ & (pan ? CmdRight : CmdUp);
    const bool towardMin = command_ & (pan ? CmdLeft : CmdDown);
    if (towardMax == towardMin || from == fraction)
        return std::nullopt;
    const Travel &t = config_.travel;
    TravelTime after;
    if (towardMax && fraction > from)
        after = (fraction - from) * (pan ? t.right : t.up);
    else if (towardMin && fraction < from)
        after = (from - fraction) * (pan ? t.left : t.down);
    else
        return std::nullopt;
    // To the nearest tick: the arithmetic of fractions is a hair off at times.
    return commandAt_ + std::chrono::round<Time::duration>(after);
}

std::optional<Time> LauncherModel::latestPass(StopSwitch stop, double fraction,
                                              std::optional<Time> recorded, Time at) const
{
    const std::optional<Time> now = reaches(stop, fraction);
    return now && *now <= at ? now : recorded;
}

void LauncherModel::applyCommand(std::uint8_t command, Time at)
{
    // What the motion so far passed, before the new command ends it.
    for (std::size_t i = 0; i < falsePassed_.size(); ++i) {
        const FalseStop &f = config_.falseStops[i];
        falsePassed_[i] = latestPass(f.stop, f.at, falsePassed_[i], at);
    }
    for (std::size_t i = 0; i < stuckSince_.size(); ++i) {
        const StuckStop &s = config_.stuckStops[i];
        if (!stuckSince_[i])
            stuckSince_[i] = latestPass(s.stop, s.at, std::nullopt, at);
    }
    for (std::size_t i = 0; i < arrivedAt_.size(); ++i) {
        const StopSwitch stop = config_.dropoutStops[i].stop;
        arrivedAt_[i] = latestPass(stop, limitOf(stop), arrivedAt_[i], at);
    }
    from_ = positionAt(at);
    commandAt_ = at;
    command_ = command;
    if (command & CmdFire)
        ++shots_;
}

namespace {

// One axis `elapsed` after `from`, the direction toward 1 held when `towardMax` is set in
// `command`, the one toward 0 when `towardMin` is. Clamping makes the limits exact.
double moveAxis(double from, std::uint8_t command, std::uint8_t towardMax, TravelTime maxTravel,
                std::uint8_t towardMin, TravelTime minTravel, TravelTime elapsed)
{
    const bool up = command & towardMax;
    const bool down = command & towardMin;
    if (up == down)
        return from;
    const double moved = up ? elapsed / maxTravel : -(elapsed / minTravel);
    return std::clamp(from + moved, 0.0, 1.0);
}

} // namespace

Position LauncherModel::positionAt(Time at) const
{
    const TravelTime elapsed = std::max(TravelTime(at - commandAt_), TravelTime::zero());
    const Travel &t = config_.travel;
    return {moveAxis(from_.pan, command_, CmdRight, t.right, CmdLeft, t.left, elapsed),
            moveAxis(from_.tilt, command_, CmdUp, t.up, CmdDown, t.down, elapsed)};
}

InputReport LauncherModel::inputReport(Time at) const
{
    InputReport report{};
    if (!config_.endStops)
        return report;
    const Position p = positionAt(at);
    for (const StopSwitch stop :
         {StopSwitch::Up, StopSwitch::Down, StopSwitch::Left, StopSwitch::Right}) {
        bool shown = (onPan(stop) ? p.pan : p.tilt) == limitOf(stop);
        for (std::size_t i = 0; shown && i < arrivedAt_.size(); ++i) {
            const DropoutStop &d = config_.dropoutStops[i];
            if (d.stop != stop)
                continue;
            const std::optional<Time> arrived = latestPass(stop, limitOf(stop), arrivedAt_[i], at);
            shown = arrived && TravelTime(at - *arrived) < d.shows;
        }
        if (shown)
            show(report, stop);
    }
    for (std::size_t i = 0; i < falsePassed_.size(); ++i) {
        const FalseStop &f = config_.falseStops[i];
        const std::optional<Time> passed = latestPass(f.stop, f.at, falsePassed_[i], at);
        if (passed && TravelTime(at - *passed) < f.shows)
            show(report, f.stop);
    }
    for (std::size_t i = 0; i < stuckSince_.size(); ++i) {
        const StuckStop &s = config_.stuckStops[i];
        const std::optional<Time> since =
            stuckSince_[i] ? stuckSince_[i] : latestPass(s.stop, s.at, std::nullopt, at);
        if (since)
            show(report, s.stop);
    }
    return report;
}

} // namespace korvanel::vlauncher
