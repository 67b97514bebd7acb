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

LauncherModel::LauncherModel(const ModelConfig &config) : config_(config), from_(config.start) {}

void LauncherModel::applyCommand(std::uint8_t command, Time at)
{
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
    if (p.tilt == 1.0)
        report[0] |= StopUp;
    if (p.tilt == 0.0)
        report[0] |= StopDown;
    if (p.pan == 0.0)
        report[1] |= StopLeft;
    if (p.pan == 1.0)
        report[1] |= StopRight;
    return report;
}

} // namespace korvanel::vlauncher
