#include "Program.h"

#include "ActionSetup.h"
#include "ArgumentCheck.h"
#include "Ending.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "HandOff.h"
#include "HidOs.h"
#include "Invocation.h"
#include "Messages.h"
#include "Options.h"
#include "Platform.h"
#include "QtMessages.h"
#include "RunService.h"
#include "RunWindow.h"
#include "SafetyNetLines.h"
#include "SettingsPath.h"
#include "StandardDescriptors.h"
#include "StderrLines.h"
#include "TargetTable.h"

#include <QProcessEnvironment>
#include <QString>

namespace korvanel {

namespace {

using MakeHidOs = std::function<std::unique_ptr<hid::HidOs>()>;

// Starts Qt for a run of `kind`, then `run` on it. A platform that cannot start ends the run
// with its own status; its line has been said.
template <typename Run> int onPlatform(RunKind kind, const char *programPath, const Run &run)
{
    Platform platform(kind, programPath);
    if (!platform.started())
        return platform.exitStatus();
    return run(platform);
}

// What each invocation comes to, down to the exit status.
struct Dispatch {
    const std::vector<std::string> &args;
    const Invocation &invocation;
    const char *programPath;
    const MakeHidOs &makeHidOs;

    // Help, the version and the device list answer on standard output before the argument
    // check, with no window whatever the display.
    int operator()(const ShowHelp &) const { return *answerRequest(invocation, makeHidOs); }
    int operator()(const ShowVersion &) const { return *answerRequest(invocation, makeHidOs); }
    int operator()(const ListLaunchers &) const { return *answerRequest(invocation, makeHidOs); }

    int operator()(const ServeOnBus &) const { return runService(programPath, makeHidOs()); }

    int operator()(const ArgumentError &) const
    {
        const std::string line = *CheckArguments(invocation);
        sayOnStderr(line);
        return onPlatform(RunKind::ArgumentError, programPath, [&line](const Platform &platform) {
            // A box nobody can see would wait for ever.
            if (platform.onScreen())
                showArgumentError(QString::fromStdString(line));
            return ExitArgumentError;
        });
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
        if (const std::optional<int> handed = handOffChain(args, actions, programPath))
            return *handed;
        // Like a scripted run, a chain shows the window where it can.
        return onPlatform(RunKind::Scripted, programPath,
                          [&](const Platform &) { return runActions(actions, makeHidOs()); });
    }

    int operator()(const ScriptedRun &run) const
    {
        return onPlatform(RunKind::Scripted, programPath,
                          [&](const Platform &) { return runWindow(run, makeHidOs()); });
    }

    int operator()(const InteractiveRun &) const
    {
        return onPlatform(RunKind::Interactive, programPath,
                          [&](const Platform &) { return runWindow(std::nullopt, makeHidOs()); });
    }
};

} // namespace

int runProgram(int argc, char **argv, const MakeHidOs &makeHidOs)
{
    const std::vector<std::string> args = programArguments(argc, argv);
    const Invocation invocation = parseInvocation(args);
    return std::visit(Dispatch{args, invocation, argv[0], makeHidOs}, invocation);
}

int programMain(int argc, char **argv,
                const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
                const std::function<void()> &beforeEnd)
{
    // Before anything can open a file: see openStandardDescriptors().
    openStandardDescriptors();
    const std::optional<EndingSetupFailure> unsafe = installLastResortHandlers();
    const std::optional<EndingSetupFailure> unflushed = StderrLines::flushAtExit();
    sayEndingSetupFailure(unsafe);
    sayEndingSetupFailure(unflushed);
    installQtMessageHandler();
    const int status = runProgram(argc, argv, makeHidOs);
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
