#include "SettingsFile.h"

#include "DecimalText.h"
#include "IniKeys.h"
#include "SettingsDisk.h"
#include "SettingsKeys.h"
#include "SettingsPath.h"
#include "SettingsText.h"
#include "Trimmed.h"

#include <charconv>
#include <system_error>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;
using Why = SettingsError::Why;
using std::chrono::milliseconds;

milliseconds msOf(double count)
{
    return milliseconds(static_cast<milliseconds::rep>(count));
}

// readDegrees looks in [span] alone, and takes degrees more than 0.
constexpr bool degreesInSpan()
{
    for (const SettingsKey &key : SettingsKeys) {
        if (key.unit == Unit::Degrees && (key.section != "span" || key.least != 0))
            return false;
    }
    return true;
}
static_assert(degreesInSpan(), "a key in degrees that readDegrees does not read");

class Reader {
  public:
    Reader(const IniKeys &keys, const std::string &file) : keys_(keys), file_(file) {}

    std::optional<SettingsError> read(KnownPositions &positions) const
    {
        // [travel], then each launcher's own in the file's order: the first at fault is named.
        if (auto error = readTravel(TravelSection, positions.travel))
            return error;
        if (auto error = readPortTravel(positions.portTravel))
            return error;
        // Whatever it holds: the caller tells whether it names a launcher.
        if (const IniLine *device = keys_.find(LauncherSection, DeviceKey))
            positions.device = std::string(device->value);
        for (const SettingsKey &key : SettingsKeys) {
            std::optional<SettingsError> error;
            if (const auto *degrees = std::get_if<double Span::*>(&key.field))
                error = readDegrees(key.key, key.most, positions.span.**degrees);
            else if (const auto *ms = std::get_if<milliseconds KnownPositions::*>(&key.field))
                error =
                    readMs(key.section, key.key, msOf(key.least), msOf(key.most), positions.**ms);
            if (error)
                return error;
        }
        return readTargets(positions.span, positions.targets);
    }

  private:
    SettingsError error(Kind kind, std::string_view section, std::string_view key,
                        std::string_view found = {}, SettingsError::Why why = {},
                        double bound = 0) const
    {
        return {kind, file_, std::string(section) + '/' + std::string(key), std::string(found), why,
                0,    bound};
    }

    // A whole number of milliseconds from `min` (at least 1) to `max`; `out` stays as it is
    // when the key is absent.
    std::optional<SettingsError> readMs(std::string_view section, std::string_view key,
                                        milliseconds min, milliseconds max, milliseconds &out) const
    {
        const IniLine *line = keys_.find(section, key);
        if (!line)
            return std::nullopt;
        const std::string_view found = line->value;
        const auto count = wholeNumberIn(found, min.count(), max.count(), Why::WholeMilliseconds);
        if (const auto *fault = std::get_if<NumberFault>(&count))
            return error(fault->kind, section, key, found, fault->why, fault->bound);
        out = milliseconds(std::get<long long>(count));
        return std::nullopt;
    }

    // Degrees of the span, more than 0 and at most `max`; `out` stays as it is when the key
    // is absent.
    std::optional<SettingsError> readDegrees(std::string_view key, double max, double &out) const
    {
        const IniLine *line = keys_.find("span", key);
        if (!line)
            return std::nullopt;
        const std::string_view found = line->value;
        const std::optional<double> degrees = parseDecimal(found);
        if (!degrees)
            return error(Kind::NotANumber, "span", key, found, Why::Degrees);
        if (*degrees <= 0)
            return error(Kind::OutOfRange, "span", key, found, Why::MoreThanZero);
        if (*degrees > max)
            return error(Kind::OutOfRange, "span", key, found, Why::AtMost, max);
        out = *degrees;
        return std::nullopt;
    }

    // The four travel times of `section`, all or none. The planner's bounds: a time it would
    // not believe is refused here, where it is typed.
    std::optional<SettingsError> readTravel(std::string_view section,
                                            std::optional<TravelTimes> &out) const
    {
        int present = 0;
        for (const SettingsKey &key : SettingsKeys)
            present += travelField(key) && keys_.find(section, key.key) ? 1 : 0;
        if (present == 0)
            return std::nullopt;
        for (const SettingsKey &key : SettingsKeys)
            if (travelField(key) && !keys_.find(section, key.key))
                return error(Kind::MissingKey, section, key.key);
        TravelTimes travel;
        for (const SettingsKey &key : SettingsKeys) {
            const auto *field = travelField(key);
            if (!field)
                continue;
            if (auto problem =
                    readMs(section, key.key, msOf(key.least), msOf(key.most), travel.**field))
                return problem;
        }
        out = travel;
        return std::nullopt;
    }

    // Each [travel PORT] once, where the file first names it; one without travel times adds
    // nothing.
    std::optional<SettingsError> readPortTravel(std::vector<PortTravel> &out) const
    {
        for (const std::string_view section : keys_.sections()) {
            const std::string_view port = portOfTravelSection(section);
            if (port.empty())
                continue;
            std::optional<TravelTimes> travel;
            if (auto problem = readTravel(section, travel))
                return problem;
            if (travel)
                out.push_back({std::string(port), *travel});
        }
        return std::nullopt;
    }

    // NAME=PAN,TILT, the degrees as --aim takes them, blanks allowed around the comma.
    std::optional<SettingsError> readTargets(const Span &span, std::vector<NamedTarget> &out) const
    {
        const std::vector<IniKeys::Key> keys = keys_.keysOf(TargetsSection);
        out.reserve(keys.size());
        for (const auto &[name, line] : keys) {
            const std::string_view found = line->value;
            if (!isTargetName(name))
                return error(Kind::BadTargetName, TargetsSection, name, name);
            const std::size_t comma = found.find(',');
            std::optional<double> pan, tilt;
            if (comma != std::string_view::npos) {
                pan = parseDecimal(trimmed(found.substr(0, comma)));
                tilt = parseDecimal(trimmed(found.substr(comma + 1)));
            }
            if (!pan || !tilt)
                return error(Kind::NotPanTilt, TargetsSection, name, found);
            if (!withinSpan({*pan, *tilt}, span)) {
                SettingsError outside = error(Kind::OutsideSpan, TargetsSection, name, found);
                outside.span = span;
                return outside;
            }
            out.push_back({std::string(name), *pan, *tilt});
        }
        return std::nullopt;
    }

    const IniKeys &keys_;
    const std::string &file_;
};

} // namespace

std::variant<long long, NumberFault> wholeNumberIn(std::string_view found, long long least,
                                                   long long most, SettingsError::Why notANumber)
{
    long long count = 0;
    const auto [end, problem] = std::from_chars(found.data(), found.data() + found.size(), count);
    const bool whole = !found.empty() && end == found.data() + found.size();
    if (!whole || (problem != std::errc() && problem != std::errc::result_out_of_range))
        return NumberFault{Kind::NotANumber, notANumber};
    if (problem == std::errc::result_out_of_range)
        count = found.front() == '-' ? -1 : most + 1;
    if (count < least)
        return least == 1 ? NumberFault{Kind::OutOfRange, Why::MoreThanZero}
                          : NumberFault{Kind::OutOfRange, Why::AtLeast, static_cast<double>(least)};
    if (count > most)
        return NumberFault{Kind::OutOfRange, Why::AtMost, static_cast<double>(most)};
    return count;
}

std::variant<std::vector<IniLine>, SettingsError> settingsLinesIn(std::string_view content,
                                                                  const std::string &file)
{
    auto lines = iniLines(content);
    if (const auto *bad = std::get_if<BadIniLine>(&lines)) {
        SettingsError notIni{Kind::NotIni, file, {}, {}};
        notIni.line = static_cast<int>(bad->number);
        return notIni;
    }
    return std::move(std::get<std::vector<IniLine>>(lines));
}

std::variant<KnownPositions, SettingsError> knownPositionsIn(std::string_view content,
                                                             const std::string &file)
{
    const auto lines = settingsLinesIn(content, file);
    if (const auto *error = std::get_if<SettingsError>(&lines))
        return *error;
    const IniKeys keys(std::get<std::vector<IniLine>>(lines));
    KnownPositions positions;
    if (auto error = Reader(keys, file).read(positions))
        return *error;
    return positions;
}

std::variant<KnownPositions, SettingsError> readKnownPositions(const QString &file)
{
    const std::string path = pathBytes(file).toStdString();
    auto bytes = readSettingsBytes(path);
    if (auto *error = std::get_if<SettingsError>(&bytes))
        return std::move(*error);
    // Only a file that is not there gives the defaults.
    return knownPositionsIn(std::get<SettingsBytes>(bytes).content, path);
}

std::variant<KnownPositionsFile, SettingsError>
readKnownPositionsFile(const QProcessEnvironment &environment)
{
    const auto file = settingsFilePath(environment);
    if (const auto *error = std::get_if<SettingsError>(&file))
        return *error;
    const QString &path = std::get<QString>(file);
    auto read = readKnownPositions(path);
    if (const auto *error = std::get_if<SettingsError>(&read))
        return *error;
    return KnownPositionsFile{path, std::move(std::get<KnownPositions>(read))};
}

} // namespace korvanel
