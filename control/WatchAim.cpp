/*
 * Turns the authors of a failing run into shots at targets. Authors are first reduced to the
 * people blamed, then mapped to targets, with the fallback standing in for those without one. The
 * hours and the hourly cap are applied last, and the ledger carries the shots granted from one
 * failure to the next.
 */
#include "WatchAim.h"

#include <algorithm>
#include <climits>

namespace korvanel {

namespace {

constexpr std::chrono::seconds Hour{3600};

std::string personKey(const Author &author)
{
    // The prefix keeps a login from matching an email spelled the same.
    return author.email.empty() ? "login:" + asciiLower(author.login)
                                : "email:" + asciiLower(author.email);
}

void addShots(std::vector<Shot> &shots, const std::string &target, int count)
{
    const bool known = std::any_of(shots.begin(), shots.end(),
                                   [&](const Shot &shot) { return shot.target == target; });
    // A known target keeps its count: two people sharing one target at 2 shots each give 2 shots,
    // not 4.
    if (!known)
        shots.push_back({target, count});
}

} // namespace

int ShotLedger::room(std::chrono::seconds now, int cap)
{
    // Entries are appended as time goes on, so the oldest is in front and the loop can stop at the
    // first one younger than an hour. This needs a `now` that never goes back.
    while (!shots_.empty() && shots_.front() <= now - Hour)
        shots_.pop_front();
    if (cap == 0)
        return INT_MAX;
    return std::max(0, cap - static_cast<int>(shots_.size()));
}

void ShotLedger::fired(std::chrono::seconds now, int shots)
{
    for (int shot = 0; shot < shots; ++shot)
        shots_.push_back(now);
}

std::vector<Author> blamedAuthors(const WatchRules &rules, const std::vector<Author> &authors)
{
    std::vector<Author> blamed;
    std::vector<std::string> keys;
    for (const Author &author : authors) {
        if (static_cast<int>(blamed.size()) >= rules.maxPeople)
            break;
        if (isBot(author) || (author.email.empty() && author.login.empty()))
            continue;
        std::string key = personKey(author);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(std::move(key));
        blamed.push_back(author);
    }
    return blamed;
}

Aiming aimFor(const WatchRules &rules, const std::vector<Author> &blamed, int minuteOfWeek,
              std::chrono::seconds now, ShotLedger &ledger)
{
    Aiming aiming;
    aiming.blamed = blamed;
    for (const Author &author : blamed) {
        if (const std::optional<std::string> target =
                targetOf(rules.people, author.email, author.login))
            addShots(aiming.shots, *target, rules.shots);
        else
            aiming.unmapped.push_back(author);
    }
    if (!aiming.unmapped.empty() && !rules.fallback.empty()) {
        aiming.fallback = true;
        addShots(aiming.shots, rules.fallback, rules.shots);
    }
    // Nobody to fire at is not a hold: `held` stays No and the ledger is not touched.
    if (aiming.shots.empty())
        return aiming;
    if (rules.hours && !withinHours(*rules.hours, minuteOfWeek)) {
        aiming.held = Aiming::Held::OutsideHours;
        aiming.shots.clear();
        return aiming;
    }
    int room = ledger.room(now, rules.maxShotsPerHour);
    if (room == 0) {
        aiming.held = Aiming::Held::HourCap;
        aiming.shots.clear();
        return aiming;
    }
    // Earlier targets are served first. With room 3 and three targets at 2 shots each, the first
    // gets 2, the second 1, the third none, and `cut` is set.
    std::vector<Shot> allowed;
    for (Shot shot : aiming.shots) {
        if (room == 0) {
            aiming.cut = true;
            break;
        }
        if (shot.count > room) {
            shot.count = room;
            aiming.cut = true;
        }
        room -= shot.count;
        ledger.fired(now, shot.count);
        allowed.push_back(std::move(shot));
    }
    aiming.shots = std::move(allowed);
    return aiming;
}

} // namespace korvanel
