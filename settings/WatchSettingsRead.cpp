/*
 * Turns the watch and people sections of the settings text into a WatchSettings, or into the error
 * of the first fault met. readWatchSettingsFile finds and reads the file and hands its bytes to
 * watchSettingsIn, which splits them into lines, indexes those as IniKeys and lets a WatchReader
 * fill the settings key by key. The order of the checks decides which fault is reported, and some
 * checks need values read before them. apiBase and tokenFilePath work later, on settings already
 * filled, to derive the URL and the path to use.
 */
#include "WatchSettingsFile.h"

#include "IniKeys.h"
#include "SettingsDisk.h"
#include "SettingsPath.h"
#include "SettingsText.h"

#include <QUrl>

#include <algorithm>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;
using Why = SettingsError::Why;

constexpr std::string_view WatchSection = "watch";
constexpr std::string_view PeopleSection = "people";

// Why korvanel would send no request to `text`, or none when it would.
std::optional<Why> urlFault(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return Why::NotHttp;
    // hasQuery and hasFragment are true for a bare '?' or '#' too, so even an empty query is
    // refused.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return Why::UrlHasMore;
    // https may go to any host; plain http passes only when the host is a loopback one.
    if (scheme == "http" && !isLoopbackHost(url.host().toStdString()))
        return Why::PlainHttpAway;
    return std::nullopt;
}

// Reads the sections out of the indexed keys. It holds references to the keys and the file name,
// so both must outlive it; watchSettingsIn uses it as a temporary within one statement.
class WatchReader {
  public:
    WatchReader(const IniKeys &keys, const std::string &file) : keys_(keys), file_(file) {}

    // Fills `out` step by step and stops at the first fault, which leaves `out` half filled: the
    // caller must drop it when an error comes back. A key that is absent leaves its field at the
    // default.
    std::optional<SettingsError> read(const std::optional<WatchSource> &given,
                                      WatchSettings &out) const
    {
        // The source comes first because the least interval, checked below, depends on its kind.
        if (auto problem = readSource(given, out.source))
            return problem;
        text("branch", out.branch);
        text("workflow", out.workflow);
        text("api", out.api);
        text("token_file", out.tokenFile);
        if (!out.api.empty()) {
            if (const std::optional<Why> why = urlFault(out.api))
                return error(Kind::NotAUrl, WatchSection, "api", out.api, *why);
        }
        // The interval goes into a local first, because it has a second bound to pass once the
        // table's range has accepted it. Without the key, out.intervalS keeps the value it came
        // with.
        int interval = DefaultIntervalS;
        bool intervalGiven = false;
        // The table's order is the order in which faults are reported. Zero is allowed for
        // max_shots_per_hour alone.
        const NumberKey numbers[] = {
            {"interval_s", MinIntervalS, MaxIntervalS, &interval, &intervalGiven},
            {"max_people", 1, MaxPeopleLimit, &out.rules.maxPeople, nullptr},
            {"shots", 1, MaxShotsPerPerson, &out.rules.shots, nullptr},
            {"max_shots_per_hour", 0, MaxShotsPerHourLimit, &out.rules.maxShotsPerHour, nullptr},
        };
        for (const NumberKey &number : numbers)
            if (auto problem = readNumber(number))
                return problem;
        if (intervalGiven) {
            out.intervalS = interval;
            // The least interval also depends on whether a token file is named, so token_file must
            // have been read by now. Only the name counts here; the file is not opened.
            const int least = out.source ? leastIntervalS(out.source->kind, !out.tokenFile.empty())
                                         : MinIntervalS;
            // find() can be dereferenced below because intervalGiven is set only after the key's
            // line was found.
            if (interval < least)
                return error(Kind::OutOfRange, WatchSection, "interval_s",
                             keys_.find(WatchSection, "interval_s")->value, Why::NoTokenGitHub,
                             least);
        }
        // The choice is compared exactly: "head" is taken, "Head" is refused.
        if (const IniLine *blame = keys_.find(WatchSection, "blame")) {
            if (blame->value == "head")
                out.rules.blame = Blame::Head;
            else if (blame->value == "all")
                out.rules.blame = Blame::All;
            else
                return error(Kind::NotAChoice, WatchSection, "blame", blame->value, Why::Blame);
        }
        text("fallback", out.rules.fallback);
        // An empty fallback= counts as no fallback and is not checked as a name.
        if (!out.rules.fallback.empty() && !isTargetName(out.rules.fallback))
            return error(Kind::BadTargetName, WatchSection, "fallback", out.rules.fallback);
        if (const IniLine *hours = keys_.find(WatchSection, "hours")) {
            out.rules.hours = parseWatchHours(hours->value);
            if (!out.rules.hours)
                return error(Kind::NotHours, WatchSection, "hours", hours->value);
        }
        return readPeople(out.rules.people);
    }

  private:
    // One row of the number table: a key, its inclusive bounds, where the value goes and, unless
    // null, a flag set when the key was present. The bounds are ints, so an accepted value fits
    // the cast in readNumber.
    struct NumberKey {
        std::string_view key;
        int least;
        int most;
        int *out;
        bool *given;
    };

    // Joins section and key into the name shown to the user, as in "watch/interval_s", with the
    // text found beside it.
    SettingsError error(Kind kind, std::string_view section, std::string_view key,
                        std::string_view found, Why why = {}, double bound = 0) const
    {
        return {kind, file_, std::string(section) + '/' + std::string(key), std::string(found), why,
                0,    bound};
    }

    // A key present with an empty value overwrites `out` with an empty string; only an absent key
    // leaves it alone.
    void text(std::string_view key, std::string &out) const
    {
        if (const IniLine *line = keys_.find(WatchSection, key))
            out = std::string(line->value);
    }

    std::optional<SettingsError> readNumber(const NumberKey &number) const
    {
        const IniLine *line = keys_.find(WatchSection, number.key);
        if (!line)
            return std::nullopt;
        const auto value = wholeNumberIn(line->value, number.least, number.most, Why::WholeNumber);
        if (const auto *fault = std::get_if<NumberFault>(&value))
            return error(fault->kind, WatchSection, number.key, line->value, fault->why,
                         fault->bound);
        *number.out = static_cast<int>(std::get<long long>(value));
        if (number.given)
            *number.given = true;
        return std::nullopt;
    }

    // Picks the source and, for Jenkins, checks its project as a URL. With `given` set, the file's
    // source= is not parsed, so a bad one there goes unreported. An empty source= counts as
    // absent.
    std::optional<SettingsError> readSource(const std::optional<WatchSource> &given,
                                            std::optional<WatchSource> &out) const
    {
        const IniLine *line = keys_.find(WatchSection, "source");
        if (given) {
            out = given;
        } else if (line && !line->value.empty()) {
            out = parseWatchSource(line->value);
            if (!out)
                return error(Kind::NotASource, WatchSection, "source", line->value);
        } else {
            return SettingsError{Kind::NoSource, file_, {}, {}};
        }
        if (out->kind != CiKind::Jenkins)
            return std::nullopt;
        const std::optional<Why> why = urlFault(out->project);
        if (!why)
            return std::nullopt;
        // The command line's own source is the command line's fault, not the file's.
        if (given)
            return SettingsError{Kind::NotAUrl, {}, "--watch", sourceSpelling(*out), *why};
        // `line` is not null here: without `given`, only the branch that found a source line gets
        // this far.
        return error(Kind::NotAUrl, WatchSection, "source", line->value, *why);
    }

    // Merges keys that are equal once lowered: "Bo=left" followed by "BO=right" gives the one
    // person "bo" with target "right", kept at the first line's place in the list. Each target is
    // checked before the merge, so a bad one is refused even if a later line would replace it.
    std::optional<SettingsError> readPeople(std::vector<Person> &out) const
    {
        for (const auto &[key, line] : keys_.keysOf(PeopleSection)) {
            if (!isTargetName(line->value))
                return error(Kind::BadTargetName, PeopleSection, key, line->value);
            Person person{asciiLower(key), std::string(line->value)};
            auto same = std::find_if(out.begin(), out.end(),
                                     [&](const Person &known) { return known.key == person.key; });
            if (same != out.end())
                *same = std::move(person);
            else
                out.push_back(std::move(person));
        }
        return std::nullopt;
    }

    const IniKeys &keys_;
    const std::string &file_;
};

std::string withoutTrailingSlash(std::string url)
{
    while (url.size() > 1 && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

std::variant<WatchSettings, SettingsError> watchSettingsIn(std::string_view content,
                                                           const std::string &file,
                                                           const std::optional<WatchSource> &given)
{
    const auto lines = settingsLinesIn(content, file);
    if (const auto *error = std::get_if<SettingsError>(&lines))
        return *error;
    const IniKeys keys(std::get<std::vector<IniLine>>(lines));
    WatchSettings settings;
    if (auto error = WatchReader(keys, file).read(given, settings))
        return *error;
    return settings;
}

std::variant<WatchSettingsFile, SettingsError>
readWatchSettingsFile(const QProcessEnvironment &environment,
                      const std::optional<WatchSource> &given)
{
    const auto file = settingsFilePath(environment);
    if (const auto *error = std::get_if<SettingsError>(&file))
        return *error;
    const QString &path = std::get<QString>(file);
    // The path as bytes opens the file and names it in errors, while the QString form goes into
    // the result.
    const std::string bytes = pathBytes(path).toStdString();
    auto read = readSettingsBytes(bytes);
    if (auto *error = std::get_if<SettingsError>(&read))
        return std::move(*error);
    auto settings = watchSettingsIn(std::get<SettingsBytes>(read).content, bytes, given);
    if (auto *error = std::get_if<SettingsError>(&settings))
        return std::move(*error);
    return WatchSettingsFile{path, std::move(std::get<WatchSettings>(settings))};
}

std::string apiBase(const WatchSettings &settings)
{
    if (!settings.source)
        return {};
    // For Jenkins the project is itself the URL, so api= is not used even when it is set.
    if (settings.source->kind == CiKind::Jenkins)
        return withoutTrailingSlash(settings.source->project);
    if (!settings.api.empty())
        return withoutTrailingSlash(settings.api);
    return std::string(settings.source->kind == CiKind::GitHub ? GitHubApi : GitLabApi);
}

std::string tokenFilePath(const WatchSettings &settings, const std::string &settingsFile)
{
    if (settings.tokenFile.empty() || settings.tokenFile.front() == '/')
        return settings.tokenFile;
    // The cut keeps the slash: "/etc/korvanel/a.ini" with "token" gives "/etc/korvanel/token". A
    // settings path without a slash leaves the relative path unchanged.
    const std::size_t slash = settingsFile.rfind('/');
    return slash == std::string::npos ? settings.tokenFile
                                      : settingsFile.substr(0, slash + 1) + settings.tokenFile;
}

} // namespace korvanel
