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

std::string commitText(const CiRun &run, const Aiming &aiming)
{
    std::string text = "commit " + printable(std::string_view(run.headSha).substr(0, 7));
    if (!aiming.blamed.empty())
        text += " by " + peopleText(aiming.blamed);
    return text;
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

std::string watchNotBuiltText()
{
    return "--watch: the settings and the token file are acceptable, but this korvanel cannot "
           "poll a CI yet";
}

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
    const std::string failed =
        line + " run " + number + " failed (" + commitText(change.run, aimed) + ")";
    if (change.fixedSince)
        return failed + ": passed again since, no shot";
    return failed + ": " + aimText(aimed);
}

} // namespace korvanel
