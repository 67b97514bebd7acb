#include "ActionArguments.h"

#include "DecimalText.h"
#include "IntegerText.h"

#include <optional>

namespace korvanel {

namespace {

ArgumentError badAction(ArgumentError::Kind kind, std::string_view given = {})
{
    return ArgumentError{kind, std::string(given)};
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
ActionRead aimAction(std::optional<std::string_view> given)
{
    using Kind = ArgumentError::Kind;
    if (!given)
        return badAction(Kind::AimMissing);
    const std::string_view value = *given;
    if (const std::size_t comma = value.find(','); comma != std::string_view::npos) {
        const std::optional<double> pan = parseDecimal(value.substr(0, comma));
        const std::optional<double> tilt = parseDecimal(value.substr(comma + 1));
        if (!pan || !tilt)
            return badAction(Kind::AimNotPanTilt, value);
        return AimAt{*pan, *tilt};
    }
    // A lone number is a position with a part missing far more often than a target's name.
    if (parseDecimal(value))
        return badAction(Kind::AimOneNumber, value);
    if (value.empty() || value.front() == '-')
        return badAction(Kind::AimNotAName, value);
    return AimAtTarget{std::string(value)};
}

ActionRead fireAction(std::optional<std::string_view> given)
{
    if (!given)
        return Fire{};
    const std::optional<int> shots = parseCountWithin(*given, 1, MaxShots);
    if (!shots)
        return badAction(ArgumentError::Kind::ShotsOutOfRange, *given);
    return Fire{*shots};
}

// An action that takes nothing.
template <typename A> ActionRead plainAction(std::optional<std::string_view>)
{
    return A{};
}

// Whether the argument after an option is the one it takes.
bool takes(ActionValue value, std::string_view next)
{
    switch (value) {
    case ActionValue::Nothing:
        return false;
    case ActionValue::Needed:
        return !isActionOption(next);
    case ActionValue::WholeNumber:
        return isWholeNumber(next);
    }
    return false;
}

template <typename... Made> bool makes(const Action &action)
{
    return (std::holds_alternative<Made>(action) || ...);
}

const ActionOption *findActionOption(std::string_view arg)
{
    for (const ActionOption &option : actionOptions()) {
        if (arg == option.spelling)
            return &option;
    }
    return nullptr;
}

} // namespace

const std::vector<ActionOption> &actionOptions()
{
    static const std::vector<ActionOption> options{
        {"--home",
         ActionValue::Nothing,
         {{"--home", "find the corner: Left+Down until both end stops show"}},
         plainAction<Home>,
         makes<Home>},
        {"--calibrate",
         ActionValue::Nothing,
         {{"--calibrate", "home, then time the full travel each way, and keep the times"}},
         plainAction<Calibrate>,
         makes<Calibrate>},
        {"--aim",
         ActionValue::Needed,
         {{"--aim PAN,TILT", "turn to PAN degrees from the left stop, TILT from the lower one,\n"
                             "homing first when the position is not known"},
          {"--aim NAME", "the same, to a target of the settings file"}},
         aimAction,
         makes<AimAt, AimAtTarget>},
        {"--fire",
         ActionValue::WholeNumber,
         {{"--fire [N]", "N shots (1 when N is left out), the launcher still"}},
         fireAction,
         makes<Fire>},
        {"--targets",
         ActionValue::Nothing,
         {{"--targets", "the calibration, the span, the shot and the targets"}},
         plainAction<ShowTargets>,
         makes<ShowTargets>},
    };
    return options;
}

bool isActionOption(std::string_view arg)
{
    return findActionOption(arg) != nullptr;
}

std::string_view actionSpelling(const Action &action)
{
    for (const ActionOption &option : actionOptions()) {
        if (option.makes(action))
            return option.spelling;
    }
    return {};
}

std::vector<std::string> actionArguments(const Action &action)
{
    std::vector<std::string> args{std::string(actionSpelling(action))};
    if (const auto *aim = std::get_if<AimAt>(&action))
        args.push_back(decimalText(aim->pan) + "," + decimalText(aim->tilt));
    else if (const auto *target = std::get_if<AimAtTarget>(&action))
        args.push_back(target->name);
    else if (const auto *fire = std::get_if<Fire>(&action))
        args.push_back(std::to_string(fire->shots));
    return args;
}

Invocation parseActionChain(const std::vector<std::string> &args)
{
    ActionChain chain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const ActionOption *option = findActionOption(args[i]);
        if (!option)
            return badAction(ArgumentError::Kind::NotAnAction, args[i]);
        std::optional<std::string_view> value;
        if (i + 1 < args.size() && takes(option->value, args[i + 1]))
            value = args[++i];
        ActionRead action = option->read(value);
        if (auto *error = std::get_if<ArgumentError>(&action))
            return std::move(*error);
        chain.actions.push_back(std::get<Action>(std::move(action)));
    }
    return chain;
}

} // namespace korvanel
