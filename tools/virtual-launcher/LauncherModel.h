#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace korvanel::vlauncher {

// The launcher's own view of its reports, kept apart from the program's constants on purpose:
// a shared header would hide a bit swapped on both sides.
inline constexpr std::uint8_t CmdUp = 0x01;
inline constexpr std::uint8_t CmdDown = 0x02;
inline constexpr std::uint8_t CmdLeft = 0x04;
inline constexpr std::uint8_t CmdRight = 0x08;
inline constexpr std::uint8_t CmdFire = 0x10;

inline constexpr std::uint8_t StopUp = 0x40;    // input byte 0
inline constexpr std::uint8_t StopDown = 0x80;  // input byte 0
inline constexpr std::uint8_t StopLeft = 0x04;  // input byte 1
inline constexpr std::uint8_t StopRight = 0x08; // input byte 1

inline constexpr std::size_t ReportSize = 8;
using InputReport = std::array<std::uint8_t, ReportSize>;

using Time = std::chrono::steady_clock::time_point;
using TravelTime = std::chrono::duration<double, std::milli>;

// The limits in steps: only for showing a position and for a start given in steps.
struct Limits {
    int min = 0;
    int max = 0;
};

// How long the whole span takes in each direction, like a real launcher's motors, which are
// not equally fast both ways.
struct Travel {
    TravelTime right{6300};
    TravelTime left{6100};
    TravelTime up{1200};
    TravelTime down{1000};
};

// Where the launcher points, as a fraction of each span: 0 at the left and lower limits,
// 1 at the right and upper ones.
struct Position {
    double pan = 0.5;
    double tilt = 0.5;
};

struct ModelConfig {
    Limits pan{0, 1000};
    Limits tilt{0, 300};
    Position start;
    Travel travel;
    bool endStops = true; // false: the switches are broken, the limits still hold
};

// The command byte of an output report as the kernel hands it over. With no report IDs in the
// descriptor the data still starts with the report-ID byte 0 that the writer put in front
// (a USB transport would strip it, uhid does not). Anything else is not a command.
std::optional<std::uint8_t> decodeOutput(std::span<const std::uint8_t> data);

// A fraction of the span in steps. Only the limits themselves show as MIN or MAX, so the
// steps agree with the end stops however fine the span.
int toSteps(double fraction, Limits limits);

// The motion is worked out from the time each command took effect, not from counting report
// periods, so a report sent late still shows exactly where the launcher is.
class LauncherModel {
  public:
    explicit LauncherModel(const ModelConfig &config);

    // The command is what the motors do from `at` until the next one; opposite directions
    // cancel. Each command with Fire set counts one shot.
    void applyCommand(std::uint8_t command, Time at);
    // Power lost (unplugged): the motors stop; the position stays where it is.
    void powerOff(Time at) { applyCommand(0, at); }

    // Never past a limit; `at` is no earlier than the last command.
    Position positionAt(Time at) const;
    // End-stop bits are set exactly while the position is at that limit.
    InputReport inputReport(Time at) const;

    int shots() const { return shots_; }
    std::uint8_t command() const { return command_; }

  private:
    ModelConfig config_;
    Position from_;  // where the last command found the launcher
    Time commandAt_; // when it took effect
    int shots_ = 0;
    std::uint8_t command_ = 0;
};

} // namespace korvanel::vlauncher
