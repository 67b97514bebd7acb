#include "LauncherModel.h"

#include <algorithm>

namespace korvanel::vlauncher {

std::optional<std::uint8_t> decodeOutput(std::span<const std::uint8_t> data)
{
    if (data.size() < 2 || data[0] != 0)
        return std::nullopt;
    return data[1];
}

LauncherModel::LauncherModel(const ModelConfig &config)
    : config_(config), pan_(config.startPan), tilt_(config.startTilt)
{
}

void LauncherModel::applyCommand(std::uint8_t command)
{
    command_ = command;
    if (command & CmdFire)
        ++shots_;
}

namespace {

// +1, -1 or 0 (neither or both held).
int direction(std::uint8_t command, std::uint8_t towardMax, std::uint8_t towardMin)
{
    return ((command & towardMax) ? 1 : 0) - ((command & towardMin) ? 1 : 0);
}

int move(int position, int dir, int speed, Limits limits)
{
    return std::clamp(position + dir * speed, limits.min, limits.max);
}

} // namespace

void LauncherModel::step()
{
    pan_ = move(pan_, direction(command_, CmdRight, CmdLeft), config_.speed, config_.pan);
    tilt_ = move(tilt_, direction(command_, CmdUp, CmdDown), config_.speed, config_.tilt);
}

InputReport LauncherModel::inputReport() const
{
    InputReport report{};
    if (tilt_ == config_.tilt.max)
        report[0] |= StopUp;
    if (tilt_ == config_.tilt.min)
        report[0] |= StopDown;
    if (pan_ == config_.pan.min)
        report[1] |= StopLeft;
    if (pan_ == config_.pan.max)
        report[1] |= StopRight;
    return report;
}

} // namespace korvanel::vlauncher
