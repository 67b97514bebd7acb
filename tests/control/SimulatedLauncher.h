#pragma once

// A launcher in a test: where it points follows the commands it was sent over time, and its
// end-stop bits follow where it points. Kept apart from the program's tracker on purpose, in
// fractions of the span rather than degrees, so the two cannot share a mistake.
#include "Aim.h"
#include "Clock.h"
#include "Command.h"
#include "EndStops.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace korvanel::test {

struct SimulatedLauncherConfig {
    TravelTimes travel;
    double startPan = 0.5; // fraction of the span from the left stop
    double startTilt = 0.5;
    // End stops whose switch works; the others never show.
    std::uint8_t workingStopByte0 = StopByte0Up | StopByte0Down;
    std::uint8_t workingStopByte1 = StopByte1Left | StopByte1Right;
    // A short between the left and right switches: both show while either is closed.
    bool leftRightShorted = false;
};

class SimulatedLauncher {
  public:
    SimulatedLauncher(const SimulatedLauncherConfig &config, TimePoint start)
        : config_(config), pan_(config.startPan), tilt_(config.startTilt), since_(start)
    {
    }

    // The motors run with the last command until `now`; opposite directions cancel, and the
    // mechanical ends are never passed.
    void runTo(TimePoint now)
    {
        const double ms = std::chrono::duration<double, std::milli>(now - since_).count();
        since_ = now;
        pan_ = axis(pan_, ms, CmdRight, CmdLeft);
        tilt_ = axis(tilt_, ms, CmdUp, CmdDown);
        if (command_ & CmdFire)
            fireHeld_ += ms;
    }

    void receive(TimePoint now, Command command)
    {
        runTo(now);
        if ((command & CmdFire) && !(command_ & CmdFire))
            ++shots_;
        command_ = command;
    }

    std::uint8_t stopByte0() const
    {
        const int bits = (tilt_ >= 1 ? StopByte0Up : 0) | (tilt_ <= 0 ? StopByte0Down : 0);
        return static_cast<std::uint8_t>(config_.workingStopByte0 & bits);
    }
    std::uint8_t stopByte1() const
    {
        int bits = (pan_ <= 0 ? StopByte1Left : 0) | (pan_ >= 1 ? StopByte1Right : 0);
        if (config_.leftRightShorted && bits)
            bits = StopByte1Left | StopByte1Right;
        return static_cast<std::uint8_t>(config_.workingStopByte1 & bits);
    }

    Position degrees(Span span) const { return {pan_ * span.pan, tilt_ * span.tilt}; }
    Command command() const { return command_; }
    int shots() const { return shots_; }
    // How long Fire was held, in all: a shot let go of halfway and held again is still one.
    double fireHeldMs() const { return fireHeld_; }

  private:
    double axis(double at, double ms, Command towardsEnd, Command towardsStart) const
    {
        const bool growing = command_ & towardsEnd;
        if (growing == static_cast<bool>(command_ & towardsStart))
            return at;
        const auto travel =
            static_cast<double>(config_.travel.along(growing ? towardsEnd : towardsStart).count());
        return std::clamp(growing ? at + ms / travel : at - ms / travel, 0.0, 1.0);
    }

    SimulatedLauncherConfig config_;
    double pan_;
    double tilt_;
    TimePoint since_;
    Command command_ = CmdStop;
    int shots_ = 0;
    double fireHeld_ = 0;
};

} // namespace korvanel::test
