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
#include <optional>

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
    // The same between the upper and lower switches.
    bool upDownShorted = false;

    // A switch that closes where it should not: its bit shows from the moment the axis first
    // passes `at` (a fraction of the span, pan for StopByte1, tilt for StopByte0), for
    // `length`, or for good when it `sticks`.
    struct FalseStop {
        int stopByte = 1;
        std::uint8_t mask = StopByte1Right;
        double at = 0.4;
        std::chrono::milliseconds length{25};
        bool sticks = false;
    };
    std::optional<FalseStop> falseStop;
    // A switch that lets go: its bit shows for `lasts` once the launcher is at that end, then
    // no more until the launcher has left it.
    struct FadingStop {
        int stopByte = 0;
        std::uint8_t mask = StopByte0Down;
        std::chrono::milliseconds lasts{500};
    };
    std::optional<FadingStop> fadingStop;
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
        const TimePoint from = since_;
        const double panFrom = pan_;
        const double tiltFrom = tilt_;
        since_ = now;
        pan_ = axis(pan_, ms, CmdRight, CmdLeft);
        tilt_ = axis(tilt_, ms, CmdUp, CmdDown);
        if (command_ & CmdFire)
            fireHeld_ += ms;
        if (const auto &fault = config_.falseStop; fault && !falseSince_) {
            const double was = fault->stopByte == 1 ? panFrom : tiltFrom;
            const double is = fault->stopByte == 1 ? pan_ : tilt_;
            // When it passed, at the speed it went.
            if ((was < fault->at) != (is < fault->at) && was != is)
                falseSince_ = from + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double, std::milli>(
                                             ms * (fault->at - was) / (is - was)));
        }
        if (const auto &fading = config_.fadingStop) {
            if (!(naturalBits(fading->stopByte) & fading->mask))
                atFadingStopSince_.reset();
            else if (!atFadingStopSince_)
                atFadingStopSince_ = now;
        }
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
        return withFaults(0, config_.workingStopByte0 & naturalBits(0));
    }
    std::uint8_t stopByte1() const
    {
        return withFaults(1, config_.workingStopByte1 & naturalBits(1));
    }

    Position degrees(Span span) const { return {pan_ * span.pan, tilt_ * span.tilt}; }
    Command command() const { return command_; }
    int shots() const { return shots_; }
    // How long Fire was held, in all: a shot let go of halfway and held again is still one.
    double fireHeldMs() const { return fireHeld_; }

  private:
    // What the switches of one byte would show if they all worked.
    int naturalBits(int stopByte) const
    {
        if (stopByte == 0) {
            const int bits = (tilt_ >= 1 ? StopByte0Up : 0) | (tilt_ <= 0 ? StopByte0Down : 0);
            return config_.upDownShorted && bits ? StopByte0Up | StopByte0Down : bits;
        }
        int bits = (pan_ <= 0 ? StopByte1Left : 0) | (pan_ >= 1 ? StopByte1Right : 0);
        if (config_.leftRightShorted && bits)
            bits = StopByte1Left | StopByte1Right;
        return bits;
    }
    std::uint8_t withFaults(int stopByte, int bits) const
    {
        if (const auto &fault = config_.falseStop;
            fault && fault->stopByte == stopByte && falseSince_ && since_ >= *falseSince_ &&
            (fault->sticks || since_ < *falseSince_ + fault->length))
            bits |= fault->mask;
        if (const auto &fading = config_.fadingStop; fading && fading->stopByte == stopByte &&
                                                     atFadingStopSince_ &&
                                                     since_ - *atFadingStopSince_ >= fading->lasts)
            bits &= ~fading->mask;
        return static_cast<std::uint8_t>(bits);
    }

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
    std::optional<TimePoint> falseSince_;        // when the axis passed the false stop
    std::optional<TimePoint> atFadingStopSince_; // when the launcher reached the fading stop
};

} // namespace korvanel::test
