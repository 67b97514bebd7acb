#pragma once

#include "WatchSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanel {

// The bounds of the watch's settings, each where the settings reader and the rules read it.
inline constexpr int MinIntervalS = 10;
inline constexpr int MaxIntervalS = 3600;
inline constexpr int DefaultIntervalS = 60;
// GitHub lets a caller without a token 60 requests an hour, shared by everything on its
// address: one poll a 120 s leaves the rest to the user.
inline constexpr int AnonymousGitHubIntervalS = 120;
inline constexpr int MaxPeopleLimit = 9;
inline constexpr int DefaultMaxPeople = 3;
inline constexpr int MaxShotsPerPerson = 9;
inline constexpr int DefaultShotsPerPerson = 1;
inline constexpr int MaxShotsPerHourLimit = 99;
inline constexpr int DefaultMaxShotsPerHour = 6;

inline constexpr std::string_view DefaultBranch = "main";
inline constexpr std::string_view GitHubApi = "https://api.github.com";
inline constexpr std::string_view GitLabApi = "https://gitlab.com/api/v4";

// Who is blamed for a failing run: the author of the commit it built, or every author since
// the last run that passed.
enum class Blame { Head, All };

// When firing is allowed, in local time: on the days of `days` (bit 0 Monday .. bit 6
// Sunday), from `fromMinute` to before `toMinute` of the day (0 to 1440).
struct WatchHours {
    std::uint8_t days = 0x7f;
    int fromMinute = 0;
    int toMinute = 24 * 60;

    bool operator==(const WatchHours &) const = default;
};

// `hours=` as written: DAYS, HH:MM-HH:MM, or DAYS HH:MM-HH:MM, where DAYS is a day or a range
// of days (Mon-Fri), or several of them with commas (Mon-Wed,Fri), days by their first three
// letters in any letter case; a range of days may go past Sunday (Fri-Mon), a range of time
// may not pass midnight and ends after it starts (24:00 ends the day). Blanks around the parts
// do not count. None for anything else.
std::optional<WatchHours> parseWatchHours(std::string_view text);

// Whether firing is allowed at `minuteOfWeek` (0 is Monday 00:00 local time).
bool withinHours(const WatchHours &hours, int minuteOfWeek);

// A key of [people]: an email or a login, compared without letter case (ASCII: emails and
// logins of the CIs are ASCII where they matter); its value is a target's name.
struct Person {
    std::string key; // in lower case
    std::string target;

    bool operator==(const Person &) const = default;
};

// How a failing run becomes shots, from [watch] and [people].
struct WatchRules {
    Blame blame = Blame::Head;
    int maxPeople = DefaultMaxPeople;
    int shots = DefaultShotsPerPerson;
    std::string fallback;                         // empty: nobody
    int maxShotsPerHour = DefaultMaxShotsPerHour; // 0: no cap
    std::optional<WatchHours> hours;              // none: always
    std::vector<Person> people;                   // in the file's order, each key once

    bool operator==(const WatchRules &) const = default;
};

// What to watch and how, from [watch].
struct WatchSettings {
    std::optional<WatchSource> source;
    std::string branch = std::string(DefaultBranch);
    std::string workflow;         // GitHub only; empty: every workflow
    std::string api;              // empty: the API the source's kind has by default
    std::string tokenFile;        // empty: no token
    std::optional<int> intervalS; // as written; none: the default
    WatchRules rules;

    bool operator==(const WatchSettings &) const = default;
};

// The least interval a watch of `kind` may poll at: GitHub without a token allows fewer polls.
int leastIntervalS(CiKind kind, bool withToken);
// The seconds between polls: as written, else the default, kept to leastIntervalS.
int pollIntervalS(const WatchSettings &settings);

// `text` in lower case, ASCII letters only: how [people] keys are compared.
std::string asciiLower(std::string_view text);

// The target for someone known by `email` or by `login` (either may be empty): [people] by
// the email first, then by the login; none when neither is there.
std::optional<std::string> targetOf(const std::vector<Person> &people, std::string_view email,
                                    std::string_view login);

} // namespace korvanel
