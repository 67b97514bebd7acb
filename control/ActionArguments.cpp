#include "ActionArguments.h"

#include "DecimalText.h"
#include "PrintableText.h"

#include <array>
#include <charconv>
#include <optional>

namespace korvanel {

namespace {

constexpr std::array<std::string_view, 5> ActionOptions{"--home", "--calibrate", "--aim", "--fire",
                                                        "--targets"};

ArgumentError badAction(std::string detail)
{
    return ArgumentError{ArgumentError::Kind::BadAction, std::move(detail)};
}

// The user's text inside ours, quoted and made safe to print.
std::string quoted(std::string_view text)
{
    std::string shown(1, '\'');
    shown += printable(text);
    shown += '\'';
    return shown;
}

// Optional sign and digits: what --fire reads as its count rather than as the next action.
bool isWholeNumber(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

// What follows --aim: PAN,TILT or a target's name.
std::variant<Action, ArgumentError> aimAction(std::string_view value)
{
    const std::string shown = "--aim " + quoted(value);
    if (const std::size_t comma = value.find(','); comma != std::string_view::npos) {
        const std::optional<double> pan = parseDecimal(value.substr(0, comma));
        const std::optional<double> tilt = parseDecimal(value.substr(comma + 1));
        if (!pan || !tilt)
            return badAction(shown + ": PAN and TILT are numbers of degrees, as in --aim 120.5,10");
        return AimAt{*pan, *tilt};
    }
    // A lone number is a position with a part missing far more often than a target's name.
    if (parseDecimal(value))
        return badAction(shown + ": give PAN and TILT, as in --aim 120,10, or a target's name");
    if (value.empty() || value.front() == '-')
        return badAction(shown + ": neither PAN,TILT nor a target's name");
    return AimAtTarget{std::string(value)};
}

std::variant<Action, ArgumentError> fireAction(std::string_view count)
{
    int shots = 0;
    const char *begin = count.data() + (count.front() == '+' ? 1 : 0);
    const char *end = count.data() + count.size();
    const auto [ptr, ec] = std::from_chars(begin, end, shots);
    if (ec != std::errc{} || ptr != end || shots < 1 || shots > MaxShots) {
        return badAction("--fire " + quoted(count) +
                         ": the number of shots is a whole number from 1 to " +
                         std::to_string(MaxShots));
    }
    return Fire{shots};
}

} // namespace

bool isActionOption(std::string_view arg)
{
    for (std::string_view option : ActionOptions) {
        if (arg == option)
            return true;
    }
    return false;
}

Invocation parseActionChain(const std::vector<std::string> &args)
{
    ActionChain chain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool hasNext = i + 1 < args.size();
        std::variant<Action, ArgumentError> action;
        if (arg == "--home") {
            action = Home{};
        } else if (arg == "--calibrate") {
            action = Calibrate{};
        } else if (arg == "--targets") {
            action = ShowTargets{};
        } else if (arg == "--aim") {
            if (!hasNext || isActionOption(args[i + 1]))
                return badAction("--aim needs PAN,TILT in degrees or a target's name");
            action = aimAction(args[++i]);
        } else if (arg == "--fire") {
            action = Fire{};
            if (hasNext && isWholeNumber(args[i + 1]))
                action = fireAction(args[++i]);
        } else {
            return badAction(quoted(arg) +
                             ": not an action; the actions are --home --calibrate --aim PAN,TILT "
                             "--aim NAME --fire [N] --targets");
        }
        if (auto *error = std::get_if<ArgumentError>(&action))
            return std::move(*error);
        chain.actions.push_back(std::get<Action>(std::move(action)));
    }
    return chain;
}

} // namespace korvanel
