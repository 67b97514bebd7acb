#include "Options.h"

#include <charconv>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace korvanel::vlauncher {

const std::string_view usageText =
    R"(Usage: korvanel-virtual-launcher [options]
Makes a launcher HID device through /dev/uhid and simulates it; every output report it
receives is logged as one JSON line. The launcher moves while a direction is held and stops at
its limits; the input report, sent every 10 ms, shows an end stop exactly while the launcher is
at that limit. Positions are logged in steps and as a percentage of each span.
  --vendor ID            USB vendor ID (default 0x1941)
  --product ID           USB product ID (default 0x8021)
  --phys TEXT            the physical path the kernel reports (HID_PHYS), up to 63 bytes,
                         e.g. usb-0000:00:14.0-2/input0 for a launcher on port
                         usb-0000:00:14.0-2; empty for none (default korvanel-virtual-launcher)
  --input-only           another kind of device with the same IDs: its report descriptor has
                         the input report alone, no output report (every output or feature
                         report the kernel still hands over is logged); --output-bytes 0
  --report-id ID         number the reports with ID, 1 to 255 (default: no report IDs)
  --input-bytes N        the input report's bytes after the report ID, 0 (none) to 64
                         (default 8); the end stops are its first two bytes
  --output-bytes N       the output report's bytes after the report ID, 0 (none) to 64
                         (default 8); e.g. a weather station of the same IDs:
                         --report-id 1 --input-bytes 16 --output-bytes 2
  --pan-limits MIN:MAX   pan range in steps, left to right (default 0:1000)
  --tilt-limits MIN:MAX  tilt range in steps, down to up (default 0:300)
  --start PAN:TILT       start position, each in steps or, ending in %, in percent of its
                         span from the left or lower limit, e.g. 20:150 or 25%:100%
                         (default: 50%:50%)
  --travel R,L,U,D       ms for the whole span to the right, left, up and down
                         (default 6300,6100,1200,1000)
  --speed STEPS          instead of --travel: STEPS per 10 ms in every direction
  --no-end-stops         never show an end stop (the limits still hold)
  --plug-at MS           appear MS after start (default 0)
  --unplug-at MS         go away MS after start
  --replug-at MS         come back MS after start (needs --unplug-at)
  --lifetime MS          end MS after start (default: run until SIGINT or SIGTERM)
  --log FILE             append the log to FILE (default: standard output)
  --help                 show this text
Switches that misbehave (STOP is up, down, left or right; P% a place on the switch's own
axis, pan for left and right, tilt for up and down, in percent from the left or lower limit;
the launcher passes it when a motion reaches it, a start there is no pass; each may be given
more than once; the motors move whatever the switches show):
  --false-stop STOP@P%:MS   STOP shows for MS ms each time the launcher passes P%, either
                         way, then goes again, e.g. right@40%:25ms (the "ms" may be left out)
  --stuck-stop STOP@P%   STOP sticks: from the first pass of P% it shows for good, wherever
                         the launcher goes, e.g. right@40%
  --dropout-stop STOP[:MS]  STOP drops out: at its limit it shows only for the first MS ms of
                         each stay there (none: never), e.g. left or left:50ms
SIGUSR1 unplugs the device, or plugs it in again; SIGUSR2 logs the position; SIGINT and
SIGTERM end the program.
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

// A byte count or a report ID, LOW to HIGH.
bool parseByte(std::string_view text, std::uint8_t &out, int low, int high)
{
    int value = 0;
    if (!parseInt(text, value) || value < low || value > high)
        return false;
    out = static_cast<std::uint8_t>(value);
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

// One coordinate of --start: steps, or a percentage of the span when it ends in '%'.
struct StartCoordinate {
    double value = 50;
    bool percent = true;
};

bool parseStartCoordinate(std::string_view text, StartCoordinate &out)
{
    out.percent = text.ends_with('%');
    if (!out.percent) {
        int steps = 0;
        if (!parseInt(text, steps))
            return false;
        out.value = steps;
        return true;
    }
    text.remove_suffix(1);
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out.value, std::chars_format::fixed);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseStart(std::string_view text, StartCoordinate &pan, StartCoordinate &tilt)
{
    auto colon = text.find(':');
    return colon != std::string_view::npos && parseStartCoordinate(text.substr(0, colon), pan) &&
           parseStartCoordinate(text.substr(colon + 1), tilt);
}

// RIGHT,LEFT,UP,DOWN in whole milliseconds, each above zero.
bool parseTravel(std::string_view text, Travel &out)
{
    TravelTime *const fields[] = {&out.right, &out.left, &out.up, &out.down};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const bool last = i + 1 == std::size(fields);
        auto comma = text.find(',');
        if (last != (comma == std::string_view::npos))
            return false;
        int ms = 0;
        if (!parseInt(text.substr(0, comma), ms) || ms <= 0)
            return false;
        *fields[i] = TravelTime(ms);
        text = last ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

bool parseStopSwitch(std::string_view text, StopSwitch &out)
{
    static const std::pair<std::string_view, StopSwitch> names[] = {{"up", StopSwitch::Up},
                                                                    {"down", StopSwitch::Down},
                                                                    {"left", StopSwitch::Left},
                                                                    {"right", StopSwitch::Right}};
    for (const auto &[name, stop] : names) {
        if (text == name) {
            out = stop;
            return true;
        }
    }
    return false;
}

// A place on an axis, "40%" or "12.5%", 0 to 100, as a fraction.
bool parsePlace(std::string_view text, double &fraction)
{
    if (!text.ends_with('%'))
        return false;
    text.remove_suffix(1);
    const char *end = text.data() + text.size();
    double percent = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, percent, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || text.empty() || !(percent >= 0 && percent <= 100))
        return false;
    fraction = percent / 100;
    return true;
}

// Whole milliseconds, "25" or "25ms".
bool parseShowTime(std::string_view text, TravelTime &out)
{
    if (text.ends_with("ms"))
        text.remove_suffix(2);
    Millis ms;
    if (!parseMillis(text, ms))
        return false;
    out = ms;
    return true;
}

// STOP@P% (a stuck switch) or STOP@P%:MS (a false one).
bool parseStopAt(std::string_view text, StopSwitch &stop, double &at, TravelTime *shows = nullptr)
{
    const auto sign = text.find('@');
    if (sign == std::string_view::npos || !parseStopSwitch(text.substr(0, sign), stop))
        return false;
    std::string_view place = text.substr(sign + 1);
    if (!shows)
        return parsePlace(place, at);
    const auto colon = place.find(':');
    return colon != std::string_view::npos && parsePlace(place.substr(0, colon), at) &&
           parseShowTime(place.substr(colon + 1), *shows) && *shows > TravelTime::zero();
}

bool parseFalseStop(std::string_view text, FalseStop &out)
{
    return parseStopAt(text, out.stop, out.at, &out.shows);
}

bool parseStuckStop(std::string_view text, StuckStop &out)
{
    return parseStopAt(text, out.stop, out.at);
}

// STOP, or STOP:MS.
bool parseDropoutStop(std::string_view text, DropoutStop &out)
{
    const auto colon = text.find(':');
    out.shows = TravelTime::zero();
    return parseStopSwitch(text.substr(0, colon), out.stop) &&
           (colon == std::string_view::npos || parseShowTime(text.substr(colon + 1), out.shows));
}

double spanOf(Limits limits)
{
    return double(limits.max) - double(limits.min);
}

// The fraction of the span; outside [0, 1] when the coordinate lies outside the limits.
double startFraction(StartCoordinate c, Limits limits)
{
    return c.percent ? c.value / 100 : (c.value - limits.min) / spanOf(limits);
}

// A speed in steps per report period as travel times: the same in every direction.
Travel travelAtSpeed(int speed, Limits pan, Limits tilt)
{
    const TravelTime period{10};
    const TravelTime panTravel = period * spanOf(pan) / speed;
    const TravelTime tiltTravel = period * spanOf(tilt) / speed;
    return {panTravel, panTravel, tiltTravel, tiltTravel};
}

std::string checkConsistency(const Options &o)
{
    const ModelConfig &m = o.model;
    if (m.pan.min >= m.pan.max)
        return "--pan-limits: MIN must be below MAX";
    if (m.tilt.min >= m.tilt.max)
        return "--tilt-limits: MIN must be below MAX";
    if (!m.endStops && (!m.falseStops.empty() || !m.stuckStops.empty() || !m.dropoutStops.empty()))
        return "--no-end-stops leaves no switch to misbehave";
    if (o.phys.size() > PhysMaxLength)
        return "--phys: longer than " + std::to_string(PhysMaxLength) + " bytes";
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
    StartCoordinate startPan, startTilt;
    std::optional<int> speed;
    bool travelGiven = false;

    // Each option with a value: how to store it; false means the value is malformed.
    using Setter = std::function<bool(std::string_view)>;
    const std::map<std::string_view, Setter> withValue = {
        {"--vendor", [&](auto v) { return parseId(v, o.vendor); }},
        {"--product", [&](auto v) { return parseId(v, o.product); }},
        // Any text: its length is checked once all options are read.
        {"--phys",
         [&](auto v) {
             o.phys = std::string(v);
             return true;
         }},
        {"--report-id", [&](auto v) { return parseByte(v, o.reports.reportId, 1, 255); }},
        {"--input-bytes",
         [&](auto v) { return parseByte(v, o.reports.inputBytes, 0, MaxReportBytes); }},
        {"--output-bytes",
         [&](auto v) { return parseByte(v, o.reports.outputBytes, 0, MaxReportBytes); }},
        {"--pan-limits", [&](auto v) { return parsePair(v, o.model.pan.min, o.model.pan.max); }},
        {"--tilt-limits", [&](auto v) { return parsePair(v, o.model.tilt.min, o.model.tilt.max); }},
        {"--start", [&](auto v) { return parseStart(v, startPan, startTilt); }},
        {"--travel", [&](auto v) { return travelGiven = parseTravel(v, o.model.travel); }},
        {"--speed", [&](auto v) { return parseInt(v, speed.emplace()) && *speed > 0; }},
        {"--plug-at", [&](auto v) { return parseMillis(v, o.plugAt); }},
        {"--unplug-at", [&](auto v) { return parseMillis(v, o.unplugAt.emplace()); }},
        {"--replug-at", [&](auto v) { return parseMillis(v, o.replugAt.emplace()); }},
        {"--lifetime", [&](auto v) { return parseMillis(v, o.lifetime.emplace()); }},
        {"--false-stop",
         [&](auto v) { return parseFalseStop(v, o.model.falseStops.emplace_back()); }},
        {"--stuck-stop",
         [&](auto v) { return parseStuckStop(v, o.model.stuckStops.emplace_back()); }},
        {"--dropout-stop",
         [&](auto v) { return parseDropoutStop(v, o.model.dropoutStops.emplace_back()); }},
        {"--log", [&](auto v) { return !(o.logPath = std::string(v)).empty(); }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return result;
        }
        if (arg == "--no-end-stops") {
            o.model.endStops = false;
            continue;
        }
        if (arg == "--input-only") {
            o.reports.outputBytes = 0;
            continue;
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

    result.error = checkConsistency(o);
    if (!result.error.empty())
        return result;
    // Steps and speeds mean something only against the limits, which may come later.
    ModelConfig &m = o.model;
    m.start = {startFraction(startPan, m.pan), startFraction(startTilt, m.tilt)};
    // Written so that a NaN fails too.
    auto within = [](double fraction) { return fraction >= 0 && fraction <= 1; };
    if (!within(m.start.pan) || !within(m.start.tilt))
        result.error = "--start: the position lies outside the limits";
    else if (speed && travelGiven)
        result.error = "--speed and --travel: give one of them";
    else if (speed)
        m.travel = travelAtSpeed(*speed, m.pan, m.tilt);
    return result;
}

} // namespace korvanel::vlauncher
