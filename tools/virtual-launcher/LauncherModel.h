#pragma once

#include <array>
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

struct Limits {
    int min = 0;
    int max = 0;
};

// Positions are in steps; one step of `speed` is taken per input-report period.
// Pan grows to the right, tilt grows upward.
struct ModelConfig {
    Limits pan{0, 1000};
    Limits tilt{0, 300};
    int startPan = 500;
    int startTilt = 150;
    int speed = 2;
};

// The command byte of an output report as the kernel hands it over. With no report IDs in the
// descriptor the data still starts with the report-ID byte 0 that the writer put in front
// (a USB transport would strip it, uhid does not). Anything else is not a command.
std::optional<std::uint8_t> decodeOutput(std::span<const std::uint8_t> data);

class LauncherModel {
  public:
    explicit LauncherModel(const ModelConfig &config);

    // The last command is what the motors do until the next one; each command with Fire
    // set counts one shot.
    void applyCommand(std::uint8_t command);
    // Power lost (unplugged): the motors stop; the positions stay where they are.
    void powerOff() { command_ = 0; }
    // One report period of motion; opposite directions cancel, limits are never passed.
    void step();

    // End-stop bits are set exactly while the position is at that limit.
    InputReport inputReport() const;

    int pan() const { return pan_; }
    int tilt() const { return tilt_; }
    int shots() const { return shots_; }
    std::uint8_t command() const { return command_; }

  private:
    ModelConfig config_;
    int pan_;
    int tilt_;
    int shots_ = 0;
    std::uint8_t command_ = 0;
};

} // namespace korvanel::vlauncher
