#include "Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace korvanel::vlauncher {

const std::string_view usageText =
    R"(Usage: korvanel-virtual-launcher [options]
Makes a launcher HID device through /dev/uhid and simulates it; every output report it
receives is logged as one JSON line. Positions are in steps; one input report every 10 ms.
  --vendor ID            USB vendor ID (default 0x1941)
  --product ID           USB product ID (default 0x8021)
  --pan-limits MIN:MAX   pan range, left to right (default 0:1000)
  --tilt-limits MIN:MAX  tilt range, down to up (default 0:300)
  --start PAN:TILT       start position (default: the middle)
  --speed STEPS          steps per 10 ms while a direction is held (default 2)
  --plug-at MS           appear MS after start (default 0)
  --unplug-at MS         go away MS after start
  --replug-at MS         come back MS after start (needs --unplug-at)
  --lifetime MS          end MS after start (default: run until SIGINT or SIGTERM)
  --log FILE             append the log to FILE (default: standard output)
  --help                 show this text
SIGUSR1 unplugs the device, or plugs it in again; SIGINT and SIGTERM end the program.
)";

namespace {

bool parseInt(std::string_view text, int &out, int base = 10)
{
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseId(std::string_view text, std::uint16_t &out)
{
    int value = 0;
    bool ok = (text.starts_with("0x") || text.starts_with("0X"))
                  ? parseInt(text.substr(2), value, 16)
                  : parseInt(text, value);
    if (!ok || value < 0 || value > 0xFFFF)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool parseMillis(std::string_view text, Millis &out)
{
    int value = 0;
    if (!parseInt(text, value) || value < 0)
        return false;
    out = Millis(value);
    return true;
}

bool parsePair(std::string_view text, int &first, int &second)
{
    auto colon = text.find(':');
    return colon != std::string_view::npos && parseInt(text.substr(0, colon), first) &&
           parseInt(text.substr(colon + 1), second);
}

std::string checkConsistency(const Options &o)
{
    const ModelConfig &m = o.model;
    if (m.pan.min >= m.pan.max)
        return "--pan-limits: MIN must be below MAX";
    if (m.tilt.min >= m.tilt.max)
        return "--tilt-limits: MIN must be below MAX";
    if (m.startPan < m.pan.min || m.startPan > m.pan.max || m.startTilt < m.tilt.min ||
        m.startTilt > m.tilt.max)
        return "--start: the position lies outside the limits";
    if (o.replugAt && !o.unplugAt)
        return "--replug-at needs --unplug-at";
    if (o.unplugAt && *o.unplugAt <= o.plugAt)
        return "--unplug-at must come after --plug-at";
    if (o.replugAt && *o.replugAt <= *o.unplugAt)
        return "--replug-at must come after --unplug-at";
    return {};
}

} // namespace

ParsedOptions parseOptions(std::span<const std::string_view> args)
{
    ParsedOptions result;
    Options &o = result.options;
    bool startGiven = false;

    // Each option with a value: how to store it; false means the value is malformed.
    using Setter = std::function<bool(std::string_view)>;
    const std::map<std::string_view, Setter> withValue = {
        {"--vendor", [&](auto v) { return parseId(v, o.vendor); }},
        {"--product", [&](auto v) { return parseId(v, o.product); }},
        {"--pan-limits", [&](auto v) { return parsePair(v, o.model.pan.min, o.model.pan.max); }},
        {"--tilt-limits", [&](auto v) { return parsePair(v, o.model.tilt.min, o.model.tilt.max); }},
        {"--start",
         [&](auto v) { return startGiven = parsePair(v, o.model.startPan, o.model.startTilt); }},
        {"--speed", [&](auto v) { return parseInt(v, o.model.speed) && o.model.speed > 0; }},
        {"--plug-at", [&](auto v) { return parseMillis(v, o.plugAt); }},
        {"--unplug-at", [&](auto v) { return parseMillis(v, o.unplugAt.emplace()); }},
        {"--replug-at", [&](auto v) { return parseMillis(v, o.replugAt.emplace()); }},
        {"--lifetime", [&](auto v) { return parseMillis(v, o.lifetime.emplace()); }},
        {"--log", [&](auto v) { return !(o.logPath = std::string(v)).empty(); }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return result;
        }
        auto it = withValue.find(arg);
        if (it == withValue.end()) {
            result.error = "unknown option " + std::string(arg);
            return result;
        }
        if (i + 1 == args.size()) {
            result.error = std::string(arg) + " needs a value";
            return result;
        }
        std::string_view value = args[++i];
        if (!it->second(value)) {
            result.error = std::string(arg) + ": bad value '" + std::string(value) + "'";
            return result;
        }
    }

    if (!startGiven) {
        o.model.startPan = o.model.pan.min + (o.model.pan.max - o.model.pan.min) / 2;
        o.model.startTilt = o.model.tilt.min + (o.model.tilt.max - o.model.tilt.min) / 2;
    }
    result.error = checkConsistency(o);
    return result;
}

} // namespace korvanel::vlauncher
