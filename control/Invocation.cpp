#include "Invocation.h"

#include "ActionArguments.h"
#include "CommandWords.h"
#include "IntegerText.h"

#include <optional>

namespace korvanel {

namespace {

// The options, each looked at only as the first argument.
std::optional<Invocation> optionInvocation(std::string_view first)
{
    if (first == "--help" || first == "-h")
        return ShowHelp{};
    if (first == "--version" || first == "-V")
        return ShowVersion{};
    if (first == "--list")
        return ListLaunchers{};
    if (first == "--service")
        return ServeOnBus{};
    return std::nullopt;
}

Invocation scriptedInvocation(const std::vector<std::string> &args)
{
    const std::optional<std::int32_t> duration = parseInteger(args.front());
    if (!duration)
        return ArgumentError{ArgumentError::Kind::NotNumeric};
    ScriptedRun run{std::chrono::milliseconds(*duration), {}};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::optional<Selector> selector = selectorForWord(args[i]);
        if (!selector)
            return ArgumentError{ArgumentError::Kind::BadCommand};
        run.controls.push_back(*selector);
    }
    return run;
}

// `--device WHICH` and what it stands before: the actions or --service.
Invocation deviceInvocation(const std::vector<std::string> &args)
{
    // A launcher is never named like an option: `--device --home` forgot it.
    if (args.size() < 2 || args[1].starts_with("--"))
        return ArgumentError{ArgumentError::Kind::DeviceMissing};
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (!rest.empty() && rest.front() == "--service")
        return ServeOnBus{args[1]};
    if (rest.empty() || !isActionOption(rest.front()))
        return ArgumentError{ArgumentError::Kind::DeviceMisplaced,
                             rest.empty() ? std::string() : rest.front()};
    Invocation chain = parseActionChain(rest);
    if (auto *actions = std::get_if<ActionChain>(&chain))
        actions->device = args[1];
    return chain;
}

} // namespace

std::vector<std::string> programArguments(int argc, const char *const *argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const bool afterDevice = args.size() == 1 && args.front() == DeviceOption;
        if (argv[i] && (argv[i][0] != '\0' || afterDevice))
            args.emplace_back(argv[i]);
    }
    return args;
}

Invocation parseInvocation(const std::vector<std::string> &args)
{
    if (args.empty())
        return InteractiveRun{};
    if (args.front() == DeviceOption)
        return deviceInvocation(args);
    if (std::optional<Invocation> option = optionInvocation(args.front()))
        return *std::move(option);
    if (isActionOption(args.front()))
        return parseActionChain(args);
    return scriptedInvocation(args);
}

Invocation parseInvocation(int argc, const char *const *argv)
{
    return parseInvocation(programArguments(argc, argv));
}

} // namespace korvanel
