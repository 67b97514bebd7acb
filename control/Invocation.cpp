#include "Invocation.h"

#include "ActionArguments.h"
#include "CommandWords.h"
#include "IdleExit.h"
#include "IntegerText.h"

#include <optional>

namespace korvanel {

namespace {

// The options, each looked at only as the first argument; --list's --json right after it.
std::optional<Invocation> optionInvocation(const std::vector<std::string> &args)
{
    const std::string_view first = args.front();
    if (first == "--help" || first == "-h")
        return ShowHelp{};
    if (first == "--version" || first == "-V")
        return ShowVersion{};
    if (first == "--list")
        return ListLaunchers{args.size() > 1 && args[1] == JsonOption};
    return std::nullopt;
}

Invocation scriptedInvocation(const std::vector<std::string> &args)
{
    const std::optional<std::int32_t> duration = parseInteger(args.front());
    if (!duration) {
        if (looksLikeOption(args.front()))
            return ArgumentError{ArgumentError::Kind::UnknownOption, args.front()};
        return ArgumentError{ArgumentError::Kind::NotNumeric, args.front()};
    }
    ScriptedRun run{std::chrono::milliseconds(*duration), {}};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::optional<Selector> selector = selectorForWord(args[i]);
        if (!selector)
            return ArgumentError{ArgumentError::Kind::BadCommand, args[i]};
        run.controls.push_back(*selector);
    }
    return run;
}

// What stands after a leading --debug, read as a whole command line: the actions or
// --service take it; whatever else was asked, or a timed run's fault, is refused, for it has
// no log categories to show.
Invocation debugInvocation(const std::vector<std::string> &args)
{
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    Invocation invocation = parseInvocation(rest);
    if (const auto *error = std::get_if<ArgumentError>(&invocation); error && !error->ofTimedForm())
        return invocation;
    const bool taken = std::visit(
        [](auto &asked) {
            if constexpr (requires { asked.debug; }) {
                asked.debug = true;
                return true;
            } else {
                return false;
            }
        },
        invocation);
    if (taken)
        return invocation;
    return ArgumentError{ArgumentError::Kind::DebugMisplaced, rest.empty() ? "" : rest.front()};
}

// The launcher after `--device` at `at`; none when it is missing: a launcher is never named
// like an option, so `--device --home` forgot it.
std::optional<std::string> deviceAt(const std::vector<std::string> &args, std::size_t at)
{
    if (at + 1 >= args.size() || args[at + 1].starts_with("--"))
        return std::nullopt;
    return args[at + 1];
}

// The seconds after `--idle-exit` at `at`, or the fault: none at all when an option follows
// it, as for --device.
std::variant<std::chrono::seconds, ArgumentError> idleExitAt(const std::vector<std::string> &args,
                                                             std::size_t at)
{
    if (at + 1 >= args.size() || args[at + 1].starts_with("--"))
        return ArgumentError{ArgumentError::Kind::IdleExitMissing};
    const std::optional<int> seconds = parseCountWithin(
        args[at + 1], static_cast<int>(MinIdleExit.count()), static_cast<int>(MaxIdleExit.count()));
    if (!seconds)
        return ArgumentError{ArgumentError::Kind::IdleExitOutOfRange, args[at + 1]};
    return std::chrono::seconds(*seconds);
}

// --service, with the `device` named before it, and what follows it from `next`: a
// `--device WHICH` when none came before and an `--idle-exit SECONDS`, in either order, and
// nothing else, so that no argument is dropped unread.
Invocation serviceInvocation(std::optional<std::string> device,
                             const std::vector<std::string> &args, std::size_t next)
{
    using Kind = ArgumentError::Kind;
    ServeOnBus serve{std::move(device)};
    for (; next < args.size(); next += 2) {
        if (args[next] == DeviceOption) {
            if (serve.device)
                return ArgumentError{Kind::DeviceTwice};
            serve.device = deviceAt(args, next);
            if (!serve.device)
                return ArgumentError{Kind::DeviceMissing};
        } else if (args[next] == IdleExitOption) {
            if (serve.idleExit)
                return ArgumentError{Kind::IdleExitTwice};
            auto seconds = idleExitAt(args, next);
            if (auto *fault = std::get_if<ArgumentError>(&seconds))
                return *fault;
            serve.idleExit = std::get<std::chrono::seconds>(seconds);
        } else {
            return ArgumentError{Kind::AfterService, args[next]};
        }
    }
    return serve;
}

// --watch, with the `device` named before it, and at most a SOURCE after it from `next`.
Invocation watchInvocation(std::optional<std::string> device, const std::vector<std::string> &args,
                           std::size_t next)
{
    WatchCi watch{std::nullopt, std::move(device)};
    if (next < args.size() && !args[next].starts_with("--")) {
        watch.source = parseWatchSource(args[next]);
        if (!watch.source)
            return ArgumentError{ArgumentError::Kind::NotASource, args[next]};
        ++next;
    }
    if (next < args.size())
        return ArgumentError{ArgumentError::Kind::AfterWatch, args[next]};
    return watch;
}

// `--device WHICH` and what it stands before: the actions, --service or --watch.
Invocation deviceInvocation(const std::vector<std::string> &args)
{
    const std::optional<std::string> device = deviceAt(args, 0);
    if (!device)
        return ArgumentError{ArgumentError::Kind::DeviceMissing};
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (!rest.empty() && rest.front() == ServiceOption)
        return serviceInvocation(device, args, 3);
    if (!rest.empty() && rest.front() == WatchOption)
        return watchInvocation(device, args, 3);
    if (rest.empty() || !isActionOption(rest.front()))
        return ArgumentError{ArgumentError::Kind::DeviceMisplaced,
                             rest.empty() ? std::string() : rest.front()};
    Invocation chain = parseActionChain(rest);
    if (auto *actions = std::get_if<ActionChain>(&chain))
        actions->device = args[1];
    return chain;
}

} // namespace

const std::vector<std::string_view> &firstArgumentOptions()
{
    static const std::vector<std::string_view> options = [] {
        std::vector<std::string_view> all{"--help",    "-h",         "--version",
                                          "-V",        "--list",     ServiceOption,
                                          WatchOption, DeviceOption, DebugOption};
        for (const ActionOption &action : actionOptions())
            all.push_back(action.spelling);
        return all;
    }();
    return options;
}

bool looksLikeOption(std::string_view arg)
{
    if (arg.starts_with("--"))
        arg.remove_prefix(2);
    else if (arg.starts_with("-"))
        arg.remove_prefix(1);
    else
        return false;
    return !arg.empty() && ((arg[0] >= 'a' && arg[0] <= 'z') || (arg[0] >= 'A' && arg[0] <= 'Z'));
}

std::vector<std::string> programArguments(int argc, const char *const *argv)
{
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        if (argv[i])
            given.emplace_back(argv[i]);
    }
    return programArguments(given);
}

std::vector<std::string> programArguments(const std::vector<std::string> &given)
{
    std::vector<std::string> args;
    for (const std::string &arg : given) {
        // The launcher of a leading --device, or of one after a leading --service; a leading
        // --debug moves both one on.
        const std::size_t from = !args.empty() && args.front() == DebugOption ? 1 : 0;
        const std::size_t read = args.size() - from;
        const bool afterDevice =
            read >= 1 && args.back() == DeviceOption && (read == 1 || args[from] == ServiceOption);
        if (!arg.empty() || afterDevice)
            args.push_back(arg);
    }
    return args;
}

Invocation parseInvocation(const std::vector<std::string> &args)
{
    if (args.empty())
        return InteractiveRun{};
    if (args.front() == DebugOption)
        return debugInvocation(args);
    if (args.front() == DeviceOption)
        return deviceInvocation(args);
    if (args.front() == ServiceOption)
        return serviceInvocation(std::nullopt, args, 1);
    if (args.front() == IdleExitOption)
        return ArgumentError{ArgumentError::Kind::IdleExitMisplaced};
    if (args.front() == WatchOption)
        return watchInvocation(std::nullopt, args, 1);
    if (std::optional<Invocation> option = optionInvocation(args))
        return *std::move(option);
    if (isActionOption(args.front()))
        return parseActionChain(args);
    return scriptedInvocation(args);
}

Invocation parseInvocation(int argc, const char *const *argv)
{
    return parseInvocation(programArguments(argc, argv));
}

bool debugAsked(const Invocation &invocation)
{
    return std::visit(
        [](const auto &asked) {
            if constexpr (requires { asked.debug; })
                return asked.debug;
            else
                return false;
        },
        invocation);
}

} // namespace korvanel
