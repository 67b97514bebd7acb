#include "Dispatch.h"

#include "ArgumentCheck.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HandOff.h"
#include "HidOs.h"
#include "Messages.h"
#include "Options.h"
#include "QtMessages.h"
#include "RunService.h"
#include "SafetyNetLines.h"
#include "SettingsPath.h"
#include "StandardDescriptors.h"
#include "StderrLines.h"
#include "TargetTable.h"

#include <QProcessEnvironment>

namespace korvanel {

namespace {

struct Dispatch {
    const std::vector<std::string> &args;
    const Invocation &invocation;
    const char *programPath;
    const MakeHidOs &makeHidOs;
    const WindowRuns &window;

    // Help, the version and the device list answer on standard output before the argument
    // check, with no window whatever the display.
    int operator()(const ShowHelp &) const { return *answerRequest(invocation, makeHidOs); }
    int operator()(const ShowVersion &) const { return *answerRequest(invocation, makeHidOs); }
    int operator()(const ListLaunchers &) const { return *answerRequest(invocation, makeHidOs); }

    int operator()(const ServeOnBus &) const { return runService(programPath, makeHidOs()); }

    int operator()(const ArgumentError &) const
    {
        return window.argumentError(*CheckArguments(invocation));
    }

    int operator()(const ActionChain &chain) const
    {
        // Made ready from the settings before anything starts, so a bad file or an unknown
        // target sends nothing and needs no display.
        auto setup = prepareActions(chain, QProcessEnvironment::systemEnvironment());
        if (const auto *failure = std::get_if<ActionSetupFailure>(&setup)) {
            sayOnStderr(failure->line);
            return failure->status;
        }
        const ActionSetup &actions = std::get<ActionSetup>(setup);
        if (onlyShowsTargets(actions.actions)) {
            if (const std::optional<int> writeError =
                    writeAndClose(stdout, targetTable(actions.positions,
                                                      pathBytes(actions.file).toStdString()))) {
                sayOnStderr(writeErrorText(*writeError));
                return ExitWriteFailed;
            }
            return ExitDone;
        }
        // The korvanel that serves the session bus alone drives the launcher: the chain waits
        // its turn there rather than finding the launcher in use.
        if (window.handOver) {
            if (const std::optional<int> handed = handOffChain(args, actions, programPath))
                return *handed;
        }
        return window.chain(actions);
    }

    int operator()(const ScriptedRun &run) const { return window.window(&run); }
    int operator()(const InteractiveRun &) const { return window.window(nullptr); }
};

} // namespace

int dispatchProgram(int argc, char **argv, const MakeHidOs &makeHidOs, const WindowRuns &window)
{
    const std::vector<std::string> args = programArguments(argc, argv);
    const Invocation invocation = parseInvocation(args);
    return std::visit(Dispatch{args, invocation, argv[0], makeHidOs, window}, invocation);
}

bool alwaysNeedsWindow(const Invocation &invocation)
{
    return std::holds_alternative<ArgumentError>(invocation) ||
           std::holds_alternative<ScriptedRun>(invocation) ||
           std::holds_alternative<InteractiveRun>(invocation);
}

int processMain(const std::function<int()> &run, const std::function<void()> &beforeEnd)
{
    // Before anything can open a file: see openStandardDescriptors().
    openStandardDescriptors();
    const std::optional<EndingSetupFailure> unsafe = installLastResortHandlers();
    const std::optional<EndingSetupFailure> unflushed = StderrLines::flushAtExit();
    sayEndingSetupFailure(unsafe);
    sayEndingSetupFailure(unflushed);
    installQtMessageHandler();
    const int status = run();
    // The run is over, but a Ctrl+C from now on must still end the process by its signal.
    const int endingSignal = stopCatching();
    if (beforeEnd)
        beforeEnd();
    if (endingSignal != 0) {
        flushStderrLines(StderrFlushBound);
        endAsSignal(endingSignal);
    }
    return status;
}

} // namespace korvanel
