#include "ActivityWords.h"

#include "ActionArguments.h"

#include "DecimalText.h"
#include "DirectionWords.h"
#include "PrintableText.h"

#include <chrono>
#include <variant>

namespace korvanel {

namespace {

// "right and up", pan before tilt.
std::string directionsText(Command direction)
{
    std::string text;
    for (const DirectionWord &word : DirectionWords) {
        if (direction & word.direction)
            text += (text.empty() ? "" : " and ") + std::string(word.travel);
    }
    return text;
}

std::string turningText(Command direction)
{
    const std::string directions = directionsText(direction);
    return directions.empty() ? "turning" : "turning " + directions;
}

// " (2.1 s)", in tenths cut short, never rounded up to a time not yet reached; nothing in the
// first second, so a stage is first said the same however late a busy machine says it.
std::string elapsedText(Clock::duration elapsed)
{
    const auto tenths =
        std::chrono::duration_cast<std::chrono::duration<long long, std::deci>>(elapsed).count();
    if (tenths < 10)
        return {};
    return " (" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s)";
}

std::string stageText(const RunStage &stage)
{
    using Kind = RunStage::Kind;
    switch (stage.kind) {
    case Kind::Homing:
        return "finding the corner" + elapsedText(stage.elapsed);
    case Kind::Timing:
        return "timing the travel to the " + std::string(directionWord(stage.direction).stop) +
               " end stop" + elapsedText(stage.elapsed);
    case Kind::Turning:
        return turningText(stage.direction);
    case Kind::Correcting:
        return "correcting the aim, " + turningText(stage.direction);
    case Kind::Firing:
        return "shot " + std::to_string(stage.shot) + " of " + std::to_string(stage.shots);
    }
    return {};
}

// `text` without the time elapsedText() ends it with, if any.
std::string_view withoutElapsed(std::string_view text)
{
    if (!text.ends_with(" s)"))
        return text;
    const std::size_t open = text.rfind(" (");
    if (open == std::string_view::npos)
        return text;
    const std::string_view number = text.substr(open + 2, text.size() - open - 5);
    const std::size_t point = number.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (point == std::string_view::npos || !digits(number.substr(0, point)) ||
        !digits(number.substr(point + 1)))
        return text;
    return text.substr(0, open);
}

} // namespace

std::string givenActionText(const Action &action)
{
    // The option as the action table spells it; what it took as a reader wants it: degrees
    // short, a name safe to print.
    std::string text(actionSpelling(action));
    if (const auto *aim = std::get_if<AimAt>(&action))
        text += " " + shortDecimalText(aim->pan) + "," + shortDecimalText(aim->tilt);
    else if (const auto *target = std::get_if<AimAtTarget>(&action))
        text += " " + printable(target->name);
    else if (const auto *fire = std::get_if<Fire>(&action))
        text += " " + std::to_string(fire->shots);
    return text;
}

std::string activityText(const std::vector<Action> &chain, const RunStage &stage)
{
    if (stage.action >= chain.size())
        return {};
    return givenActionText(chain[stage.action]) + ": " + stageText(stage);
}

bool sameActivityStage(std::string_view a, std::string_view b)
{
    return withoutElapsed(a) == withoutElapsed(b);
}

} // namespace korvanel
