/*
 * Reads the firing hours from text and answers the questions the watch's rules raise: whether a
 * minute lies within the hours, how long to wait between polls, and which target a person has.
 * Parsing is all or nothing, so one bad part makes the whole text none. Days are numbered from
 * Monday as 0, in the parser, in the bit mask and in the minute of the week alike.
 */
#include "WatchRules.h"

#include "Trimmed.h"

#include <algorithm>
#include <array>

namespace korvanel {

namespace {

constexpr std::array<std::string_view, 7> DayNames{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

std::optional<int> dayOf(std::string_view name)
{
    const std::string lower = asciiLower(trimmed(name));
    for (std::size_t day = 0; day < DayNames.size(); ++day)
        if (lower == DayNames[day])
            return static_cast<int>(day);
    return std::nullopt;
}

// Mon, Mon-Fri, Fri-Mon, or several of them with commas.
std::optional<std::uint8_t> daysOf(std::string_view text)
{
    std::uint8_t days = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::size_t dash = part.find('-');
        const std::optional<int> from = dayOf(part.substr(0, dash));
        const std::optional<int> to =
            dash == std::string_view::npos ? from : dayOf(part.substr(dash + 1));
        // An empty part names no day, so a trailing comma as in "Mon," refuses the whole text.
        if (!from || !to)
            return std::nullopt;
        // The day is set before the end is tested, so a single day sets one bit, and the step
        // wraps after Sunday: Fri-Mon sets bits 4, 5, 6 and 0, which is 0x71.
        for (int day = *from;; day = (day + 1) % 7) {
            days = static_cast<std::uint8_t>(days | (1U << day));
            if (day == *to)
                break;
        }
        if (comma == std::string_view::npos)
            return days;
        text.remove_prefix(comma + 1);
    }
}

// HH:MM, 00:00 to 24:00.
std::optional<int> minuteOf(std::string_view text)
{
    text = trimmed(text);
    // The length is tested first, which keeps every index below in range.
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    for (const std::size_t at : {0U, 1U, 3U, 4U})
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int minute = (text[3] - '0') * 10 + (text[4] - '0');
    // 24:00 gives 1440, one past the day's last minute, which suits an end that is itself
    // excluded.
    if (minute > 59 || hour > 24 || (hour == 24 && minute != 0))
        return std::nullopt;
    return hour * 60 + minute;
}

bool isTimeRange(std::string_view text)
{
    return text.find(':') != std::string_view::npos;
}

} // namespace

std::optional<WatchHours> parseWatchHours(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    WatchHours hours;
    std::string_view times;
    if (isTimeRange(text)) {
        // Splitting at the last blank leaves blanks among the days alone: "Mon, Wed 09:00-17:00"
        // gives the times "09:00-17:00" and the days "Mon, Wed".
        const std::size_t blank = text.find_last_of(" \t");
        times = blank == std::string_view::npos ? text : text.substr(blank + 1);
        text =
            blank == std::string_view::npos ? std::string_view() : trimmed(text.substr(0, blank));
    }
    if (!text.empty()) {
        const std::optional<std::uint8_t> days = daysOf(text);
        if (!days)
            return std::nullopt;
        hours.days = *days;
    }
    if (!times.empty()) {
        const std::size_t dash = times.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        const std::optional<int> from = minuteOf(times.substr(0, dash));
        const std::optional<int> to = minuteOf(times.substr(dash + 1));
        // An end at or before the start is refused, so a range such as 22:00-06:00 is none.
        if (!from || !to || *to <= *from)
            return std::nullopt;
        hours.fromMinute = *from;
        hours.toMinute = *to;
    }
    return hours;
}

bool withinHours(const WatchHours &hours, int minuteOfWeek)
{
    // Minute 1500 is day 1, minute 60: Tuesday 01:00.
    const int day = (minuteOfWeek / (24 * 60)) % 7;
    const int minute = minuteOfWeek % (24 * 60);
    return (hours.days & (1U << day)) != 0 && minute >= hours.fromMinute && minute < hours.toMinute;
}

int leastIntervalS(CiKind kind, bool withToken)
{
    return kind == CiKind::GitHub && !withToken ? AnonymousGitHubIntervalS : MinIntervalS;
}

int pollIntervalS(const WatchSettings &settings)
{
    const int written = settings.intervalS.value_or(DefaultIntervalS);
    if (!settings.source)
        return written;
    // The least interval wins over a shorter one: 30 written for GitHub becomes 120 without a
    // token and stays 30 with one.
    return std::max(written, leastIntervalS(settings.source->kind, !settings.tokenFile.empty()));
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    // Only A to Z change; the bytes of other UTF-8 characters stay as they are, whatever the
    // locale.
    for (char &ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::optional<std::string> targetOf(const std::vector<Person> &people, std::string_view email,
                                    std::string_view login)
{
    for (const std::string_view who : {email, login}) {
        if (who.empty())
            continue;
        // Only the name looked up is lowered here, so a Person whose key is not already in lower
        // case is never found.
        const std::string key = asciiLower(who);
        const auto found = std::find_if(people.begin(), people.end(),
                                        [&key](const Person &person) { return person.key == key; });
        if (found != people.end())
            return found->target;
    }
    return std::nullopt;
}

} // namespace korvanel
