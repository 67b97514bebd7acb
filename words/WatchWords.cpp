#include "WatchWords.h"

#include "PrintableText.h"

namespace korvanel {

namespace {

std::string quoted(std::string_view text)
{
    return '"' + printable(text) + '"';
}

std::string shotsText(int count)
{
    return std::to_string(count) + (count == 1 ? " shot" : " shots");
}

std::string personText(const Author &author)
{
    return printable(author.email.empty() ? author.login : author.email);
}

std::string peopleText(const std::vector<Author> &people)
{
    std::string text;
    for (const Author &author : people)
        text += (text.empty() ? "" : ", ") + personText(author);
    return text;
}

// " (commit 1a2b3c4 by alice@example.org)", either part left out where the CI named none.
std::string commitText(const CiRun &run, const Aiming &aiming)
{
    std::string text;
    if (!run.headSha.empty())
        text = "commit " + printable(std::string_view(run.headSha).substr(0, 7));
    if (!aiming.blamed.empty())
        text += (text.empty() ? "by " : " by ") + peopleText(aiming.blamed);
    return text.empty() ? text : " (" + text + ")";
}

std::string aimText(const Aiming &aiming)
{
    std::string text;
    if (!aiming.unmapped.empty())
        text = "nobody in [people] for " + peopleText(aiming.unmapped) + ": ";
    else if (aiming.blamed.empty())
        text = "nobody to blame: ";
    switch (aiming.held) {
    case Aiming::Held::OutsideHours:
        return text + "outside the hours= to fire in, no shot";
    case Aiming::Held::HourCap:
        return text + "max_shots_per_hour already fired in the last hour, no shot";
    case Aiming::Held::No:
        break;
    }
    if (aiming.shots.empty())
        return text + "no shot";
    text += "aiming at ";
    for (std::size_t i = 0; i < aiming.shots.size(); ++i)
        text += (i == 0 ? "" : ", then ") + printable(aiming.shots[i].target) + ", " +
                shotsText(aiming.shots[i].count);
    if (aiming.cut)
        text += " (no more within max_shots_per_hour)";
    return text;
}

} // namespace

std::string watchPlaceText(const WatchSource &source, std::string_view branch)
{
    return printable(sourceSpelling(source)) + ' ' + printable(branch);
}

std::string watchChangeText(const std::string &place, const WatchChange &change,
                            const Aiming *aiming)
{
    const std::string workflow = quoted(change.run.workflowName);
    const std::string number = std::to_string(change.run.number);
    const std::string line = place + ": " + workflow;
    switch (change.kind) {
    case WatchChange::Kind::FailingAtStart:
        return line + " is failing since run " + number + " (before this watch began)";
    case WatchChange::Kind::PassingAtStart:
        return line + " passes (run " + number + ")";
    case WatchChange::Kind::Fixed:
        return line + " run " + number + " passed: fixed";
    case WatchChange::Kind::Failed:
        break;
    }
    const Aiming none;
    const Aiming &aimed = aiming ? *aiming : none;
    const std::string failed = line + " run " + number + " failed" + commitText(change.run, aimed);
    if (change.fixedSince)
        return failed + ": passed again since, no shot";
    return failed + ": " + aimText(aimed);
}

std::string waitText(long long seconds)
{
    if (seconds < 60)
        return std::to_string(seconds) + " s";
    const long long minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h" +
           (minutes % 60 ? " " + std::to_string(minutes % 60) + " min" : std::string());
}

std::string pollFailedText(const std::string &place, int failures, const PollFault &fault,
                           long long nextInSeconds)
{
    std::string why;
    switch (fault.kind) {
    case PollFault::Kind::Status:
        why = "HTTP " + std::to_string(fault.status);
        break;
    case PollFault::Kind::TimedOut:
        why = "no whole answer within " + std::to_string(fault.seconds) + " s";
        break;
    case PollFault::Kind::TooLarge:
        why = "an answer larger than " + std::to_string(fault.bytes >> 20) + " MiB, cut off";
        break;
    case PollFault::Kind::Malformed:
        why = "an answer the watch cannot read";
        break;
    case PollFault::Kind::MovedAway:
        why = "the CI moved to " + printable(fault.where) + ", another origin, not followed";
        break;
    case PollFault::Kind::NoAnswer:
        why = "no answer: " + printable(fault.detail);
        break;
    }
    return place + ": " + std::to_string(failures) + (failures == 1 ? " poll" : " polls") +
           " refused (" + why + "): next try in " + waitText(nextInSeconds);
}

std::string nextPollText(const std::string &place, long long seconds)
{
    return place + ": next poll in " + waitText(seconds);
}

std::string pollingNowText(const std::string &place)
{
    return place + ": polling";
}

std::string pollRecoveredText(const std::string &place)
{
    return place + ": the CI answers again";
}

std::string ciRefusedText(const std::string &place, int status)
{
    const char *why = status == 401   ? "not authorised: is the token right, and still valid?"
                      : status == 404 ? "no such project or job, or the token may not see it"
                                      : "forbidden: the token may not read the runs";
    return place + ": the CI refuses the watch (HTTP " + std::to_string(status) + ", " + why + ")";
}

std::string shotNotTakenText(const std::string &target, const std::string &why, bool dropped)
{
    return "--watch: the shot at " + printable(target) + " was not taken: " + printable(why) +
           (dropped ? "; dropped, the watch goes on" : "");
}

std::string watchOnlyText()
{
    return "korvanel-watch runs korvanel --watch only, which starts it";
}

std::string serviceStartFailedText(const std::string &program, const std::string &why)
{
    return "--watch: nobody serves " + std::string("io.github.korvanel.Korvanel1") + " and " +
           printable(program) + " --service could not be started: " + printable(why) +
           "; the watch goes on, and its shots cannot be taken";
}

} // namespace korvanel
