#include "Program.h"

#include "ActionSetup.h"
#include "ArgumentCheck.h"
#include "Ending.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Invocation.h"
#include "Messages.h"
#include "Options.h"
#include "Platform.h"
#include "QtMessages.h"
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

// What the run needs of a display.
RunKind runKindOf(const Invocation &invocation)
{
    if (std::holds_alternative<ArgumentError>(invocation))
        return RunKind::ArgumentError;
    // A chain of actions, like a scripted run, shows the window where it can.
    if (std::holds_alternative<ScriptedRun>(invocation) ||
        std::holds_alternative<ActionChain>(invocation))
        return RunKind::Scripted;
    return RunKind::Interactive;
}

} // namespace

int runProgram(int argc, char **argv, const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs)
{
    const Invocation invocation = parseInvocation(argc, argv);
    // Help, the version and the device list answer on standard output before the argument
    // check, with no window whatever the display.
    if (const std::optional<int> status = answerRequest(invocation, makeHidOs))
        return *status;
    const auto error = CheckArguments(invocation);
    if (error)
        sayOnStderr(*error);

    // A chain is made ready from the settings before anything starts, so a bad file or an
    // unknown target sends nothing and needs no display.
    std::optional<ActionSetup> actions;
    if (const auto *chain = std::get_if<ActionChain>(&invocation)) {
        auto setup = prepareActions(*chain, QProcessEnvironment::systemEnvironment());
        if (const auto *failure = std::get_if<ActionSetupFailure>(&setup)) {
            sayOnStderr(failure->line);
            return failure->status;
        }
        actions = std::move(std::get<ActionSetup>(setup));
        if (onlyShowsTargets(actions->actions)) {
            if (const std::optional<int> writeError =
                    writeAndClose(stdout, targetTable(actions->positions,
                                                      pathBytes(actions->file).toStdString()))) {
                sayOnStderr(writeErrorText(*writeError));
                return ExitWriteFailed;
            }
            return ExitDone;
        }
    }

    Platform platform(runKindOf(invocation), argv[0]);
    if (!platform.started())
        return platform.exitStatus();
    if (error) {
        // A box nobody can see would wait for ever.
        if (platform.onScreen())
            showArgumentError(QString::fromStdString(*error));
        return ExitArgumentError;
    }
    if (actions)
        return runActions(*actions, makeHidOs());
    std::optional<ScriptedRun> scripted;
    if (const auto *run = std::get_if<ScriptedRun>(&invocation))
        scripted = *run;
    return runWindow(std::move(scripted), makeHidOs());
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
