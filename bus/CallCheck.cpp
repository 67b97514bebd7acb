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
    return {BusError::BadArgument, std::move(line)};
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

// The chain of program arguments, read by the command line's own rules, empty ones included,
// and refused in the command line's own words where it refuses them.
std::variant<ActionChain, CallRefusal> chainOfArguments(const std::vector<std::string> &given)
{
    const std::vector<std::string> args = programArguments(given);
    const Invocation invocation = parseInvocation(args);
    if (const auto *chain = std::get_if<ActionChain>(&invocation)) {
        // The table is for whoever asks to print: the service has nowhere to show it.
        for (const Action &action : chain->actions) {
            if (std::holds_alternative<ShowTargets>(action))
                return badArgument(targetsNotServedText());
        }
        if (chain->debug)
            return badArgument(debugNotServedText());
        return *chain;
    }
    if (const auto *error = std::get_if<ArgumentError>(&invocation); error && !error->ofTimedForm())
        return badArgument(programLine(argumentErrorText(*error)));
    // What the command line would read as a timed run, well formed or not.
    if (!args.empty() && parseInteger(args.front()))
        return badArgument(timedRunRefusedText());
    // A word that is no duration, or a run without actions: a caller of Run meant a chain,
    // and is told what Run takes.
    return badArgument(notAChainText());
}

struct ChainOf {
    // Each call is the command line's arguments it stands for, read by the command line's
    // parser, so that a call is refused exactly where those arguments would be.
    std::variant<ActionChain, CallRefusal> operator()(const call::Home &) const
    {
        return chainOfArguments({std::string(actionSpelling(Home{}))});
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Calibrate &) const
    {
        return chainOfArguments({std::string(actionSpelling(Calibrate{}))});
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Aim &aim) const
    {
        return chainOfArguments({"--aim", aim.name});
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::AimAt &aim) const
    {
        // Finite degrees are spelled so that they read back exactly. Others are what --aim
        // cannot read, and the command line has no way to spell.
        if (std::isfinite(aim.pan) && std::isfinite(aim.tilt))
            return chainOfArguments(actionArguments(AimAt{aim.pan, aim.tilt}));
        return badArgument(programLine(
            argumentErrorText(ArgumentError{ArgumentError::Kind::AimNotPanTilt,
                                            degreesText(aim.pan) + "," + degreesText(aim.tilt)})));
    }
    std::variant<ActionChain, CallRefusal> operator()(const call::Fire &fire) const
    {
        return chainOfArguments({std::string(actionSpelling(Fire{})), std::to_string(fire.shots)});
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
