#include "CallCheck.h"

#include "ActionArguments.h"
#include "ArgumentWords.h"
#include "BusNames.h"
#include "BusWords.h"
#include "DecimalText.h"
#include "ExitStatus.h"
#include "IntegerText.h"
#include "Messages.h"

#include <cmath>

namespace korvanel {

namespace {

CallRefusal badArgument(std::string line)
{
    return {"BadArgument", std::move(line)};
}

// Degrees as a line shows them, short whatever their size; what the command line cannot read
// (NaN, the infinities) as C prints it, which its reader refuses just the same.
std::string degreesText(double degrees)
{
    if (std::isfinite(degrees))
        return shortDecimalText(degrees);
    if (std::isnan(degrees))
        return "nan";
    return degrees < 0 ? "-inf" : "inf";
}

// The chain of program arguments, as the command line reads them: empty ones are dropped.
std::variant<ActionChain, CallRefusal> chainOfArguments(const std::vector<std::string> &given)
{
    std::vector<std::string> args;
    for (const std::string &arg : given) {
        if (!arg.empty())
            args.push_back(arg);
    }
    const Invocation invocation = parseInvocation(args);
    if (const auto *chain = std::get_if<ActionChain>(&invocation)) {
        // The table is for whoever asks to print: the service has nowhere to show it.
        for (const Action &action : chain->actions) {
            if (std::holds_alternative<ShowTargets>(action))
                return badArgument(targetsNotServedText());
        }
        return *chain;
    }
    if (const auto *error = std::get_if<ArgumentError>(&invocation); error && error->inChain())
        return badArgument(programLine(argumentErrorText(*error)));
    // What the command line would read as a timed run, well formed or not.
    if (!args.empty() && parseInteger(args.front()))
        return badArgument(timedRunRefusedText());
    return badArgument(notAChainText());
}

struct ChainOf {
    std::variant<ActionChain, CallRefusal> operator()(const call::Home &) const
    {
        return ActionChain{{Home{}}};
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Calibrate &) const
    {
        return ActionChain{{Calibrate{}}};
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Aim &aim) const
    {
        return chainOfArguments({"--aim", aim.name});
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::AimAt &aim) const
    {
        // Finite degrees need no text: the span decides. Others are what --aim cannot read.
        if (std::isfinite(aim.pan) && std::isfinite(aim.tilt))
            return ActionChain{{AimAt{aim.pan, aim.tilt}}};
        return badArgument(programLine(
            argumentErrorText(ArgumentError{ArgumentError::Kind::AimNotPanTilt,
                                            degreesText(aim.pan) + "," + degreesText(aim.tilt)})));
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Fire &fire) const
    {
        if (fire.shots < 1 || fire.shots > static_cast<std::uint32_t>(MaxShots))
            return badArgument(programLine(argumentErrorText(
                ArgumentError{ArgumentError::Kind::ShotsOutOfRange, std::to_string(fire.shots)})));
        return ActionChain{{Fire{static_cast<int>(fire.shots)}}};
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Run &run) const
    {
        return chainOfArguments(run.actions);
    }
};

} // namespace

std::variant<ActionChain, CallRefusal> chainOfCall(const ActionCall &call)
{
    return std::visit(ChainOf{}, call);
}

std::variant<ActionSetup, CallRefusal>
prepareCall(const ActionCall &call, const QProcessEnvironment &environment, const CallPick &pick)
{
    auto chain = chainOfCall(call);
    if (auto *refusal = std::get_if<CallRefusal>(&chain))
        return std::move(*refusal);
    return prepareChain(std::get<ActionChain>(chain), readKnownPositionsFile(environment), pick);
}

std::variant<ActionSetup, CallRefusal>
prepareChain(const ActionChain &actions,
             const std::variant<KnownPositionsFile, SettingsError> &read, const CallPick &pick)
{
    auto picked = pick(actions.device);
    if (auto *refusal = std::get_if<CallRefusal>(&picked))
        return std::move(*refusal);
    auto setup = prepareActions(actions, read, std::get<LauncherPick>(picked));
    if (auto *failure = std::get_if<ActionSetupFailure>(&setup))
        return CallRefusal{busErrorOfStatus(failure->status), std::move(failure->line)};
    return std::move(std::get<ActionSetup>(setup));
}

} // namespace korvanel
