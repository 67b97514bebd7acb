#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// The four end-stop switches, each at one limit of its axis: left and right of the pan, up and
// down of the tilt.
enum class StopSwitch { Up, Down, Left, Right };

// Switches that misbehave. A position is a fraction of the switch's own axis. The launcher
// "passes" a position when a motion reaches it from elsewhere; a start there is no pass.

// A contact that touches for a moment as the launcher passes a place in its span, each time
// it passes, either way: the switch shows for `shows`, then goes again.
struct FalseStop {
    StopSwitch stop = StopSwitch::Right;
    double at = 0.5;
    TravelTime shows{25};
};

// A switch that sticks: from the first pass of `at` it shows for good, wherever the launcher
// goes. Its motor still turns: a launcher never stops for its own switches.
struct StuckStop {
    StopSwitch stop = StopSwitch::Right;
    double at = 0.5;
};

// A switch that drops out at its limit: it shows only for the first `shows` of each stay at
// the limit (zero: it never shows), though the launcher stays at the limit.
struct DropoutStop {
    StopSwitch stop = StopSwitch::Left;
    TravelTime shows{0};
};

struct ModelConfig {
    Limits pan{0, 1000};
    Limits tilt{0, 300};
    Position start;
    Travel travel;
    bool endStops = true; // false: the switches are broken, the limits still hold
    std::vector<FalseStop> falseStops;
    std::vector<StuckStop> stuckStops;
    std::vector<DropoutStop> dropoutStops;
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
    // `start` is when the launcher stood at its start position: a switch that drops out counts
    // its time at a limit from there when the launcher starts at that limit.
    explicit LauncherModel(const ModelConfig &config, Time start = Time());

    // The command is what the motors do from `at` until the next one; opposite directions
    // cancel. Each command with Fire set counts one shot.
    void applyCommand(std::uint8_t command, Time at);
    // Power lost (unplugged): the motors stop; the position stays where it is.
    void powerOff(Time at) { applyCommand(0, at); }

    // Never past a limit; `at` is no earlier than the last command.
    Position positionAt(Time at) const;
    // End-stop bits are set exactly while the position is at that limit, unless a switch
    // misbehaves (ModelConfig's faults).
    InputReport inputReport(Time at) const;

    int shots() const { return shots_; }
    std::uint8_t command() const { return command_; }

  private:
    // When the motion of the last command reaches `fraction` of the axis of `stop`, coming
    // from elsewhere; none when it does not (that moment may still lie ahead).
    std::optional<Time> reaches(StopSwitch stop, double fraction) const;
    // `recorded`, or a later moment no later than `at` when the last command's motion
    // reaches `fraction`.
    std::optional<Time> latestPass(StopSwitch stop, double fraction, std::optional<Time> recorded,
                                   Time at) const;

    ModelConfig config_;
    Position from_;  // where the last command found the launcher
    Time commandAt_; // when it took effect
    // Before the last command, for each fault of config_ in order: the latest pass of a false
    // stop, the first of a stuck one, the arrival at the limit of one that drops out.
    std::vector<std::optional<Time>> falsePassed_;
    std::vector<std::optional<Time>> stuckSince_;
    std::vector<std::optional<Time>> arrivedAt_;
    int shots_ = 0;
    std::uint8_t command_ = 0;
};

} // namespace korvanel::vlauncher
