#include "Dispatch.h"

#include "ArgumentCheck.h"
#include "BusWords.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "HandOff.h"
#include "HidOs.h"
#include "LauncherChoice.h"
#include "Messages.h"
#include "Options.h"
#include "QtMessages.h"
#include "RunService.h"
#include "SafetyNetLines.h"
#include "ServingKorvanel.h"
#include "SessionBus.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "StandardDescriptors.h"
#include "StderrLines.h"
#include "TargetTable.h"

#include <QLoggingCategory>
#include <QProcessEnvironment>

#include <algorithm>

namespace korvanel {

namespace {

// What --debug switches on: every log category of korvanel's own at every level.
constexpr const char *DebugLoggingRules = "korvanel.*=true";

bool needsNoLauncher(const ActionChain &chain)
{
    return std::all_of(chain.actions.begin(), chain.actions.end(), [](const Action &action) {
        return std::holds_alternative<ShowTargets>(action);
    });
}

// The launchers a choice is read against. With no choice, the launcher the korvanel on the bus
// serves is the one: asked only then.
std::vector<ListedLauncher> launchersToChoose(const std::optional<ChoiceGiven> &given,
                                              const MakeHidOs &makeHidOs)
{
    const std::unique_ptr<hid::HidOs> os = makeHidOs();
    const ServerLook server = [] { return servingKorvanel(); };
    return listLaunchers(*os, hid::probeNode, given ? ServerLook{} : server);
}

// The launcher a chain drives: the one chosen by --device or the settings file, or for lack
// of a choice the only one there is, or the one the korvanel on the session bus serves. A chain
// that only shows the table drives none: its travel times are looked up apart (targetsTravel).
std::variant<LauncherChoice, ActionSetupFailure>
chainLauncher(const ActionChain &chain, const std::variant<KnownPositionsFile, SettingsError> &read,
              const MakeHidOs &makeHidOs)
{
    if (needsNoLauncher(chain))
        return LauncherChoice{};
    // prepareActions says what is wrong with the file.
    if (std::holds_alternative<SettingsError>(read))
        return LauncherChoice{};
    const std::optional<ChoiceGiven> given =
        choiceOf(chain.device, std::get<KnownPositionsFile>(read));
    return chooseLauncher(given, launchersToChoose(given, makeHidOs), lookAtNode);
}

// The table alone, with the travel times of the launcher an aim would drive.
int showTargetsAlone(const ActionChain &chain, const KnownPositionsFile &settings,
                     const MakeHidOs &makeHidOs)
{
    const std::optional<ChoiceGiven> given = choiceOf(chain.device, settings);
    const auto travel =
        targetsTravel(settings.positions, given, launchersToChoose(given, makeHidOs), lookAtNode);
    if (const auto *failure = std::get_if<ActionSetupFailure>(&travel)) {
        sayOnStderr(failure->line);
        return failure->status;
    }
    const std::string table = targetTable(settings.positions, std::get<0>(travel),
                                          pathBytes(settings.file).toStdString());
    if (const std::optional<int> writeError = writeAndClose(stdout, table)) {
        sayOnStderr(writeErrorText(*writeError));
        return ExitWriteFailed;
    }
    return ExitDone;
}

// The launcher the service keeps to, if it was given one. A port with no launcher on it is
// served all the same: the launcher may come.
std::variant<LauncherChoice, ActionSetupFailure> serviceLauncher(const ServeOnBus &serve,
                                                                 const MakeHidOs &makeHidOs)
{
    const auto read = readKnownPositionsFile(QProcessEnvironment::systemEnvironment());
    // With no --device, a file that cannot be read may hold the device= that excludes every
    // other launcher: serving whatever is plugged in could drive the wrong one.
    const auto *error = std::get_if<SettingsError>(&read);
    if (error && !serve.device)
        return ActionSetupFailure{serviceSettingsUnreadableText(*error), ExitBusTrouble};
    const KnownPositionsFile none;
    const std::optional<ChoiceGiven> given =
        choiceOf(serve.device, error ? none : std::get<KnownPositionsFile>(read));
    if (!given)
        return LauncherChoice{};
    const std::unique_ptr<hid::HidOs> os = makeHidOs();
    auto choice = chooseLauncher(given, listLaunchers(*os, hid::probeNode), lookAtNode);
    if (const auto *failure = std::get_if<ActionSetupFailure>(&choice);
        failure && failure->status == ExitNoLauncher)
        return LauncherChoice{hid::DeviceMatch{given->which, std::nullopt}, {given->which, false}};
    return choice;
}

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

    int operator()(const ServeOnBus &serve) const
    {
        // The launcher asked for is checked first: a --device that names none is the
        // command's own fault (10) wherever it runs. Nothing is opened for it.
        const auto choice = serviceLauncher(serve, makeHidOs);
        if (const auto *failure = std::get_if<ActionSetupFailure>(&choice)) {
            sayOnStderr(failure->line);
            return failure->status;
        }
        // Without a named bus Qt would start one of its own, which nobody could call.
        if (!sessionBusNamed(QProcessEnvironment::systemEnvironment())) {
            sayOnStderr(noSessionBusNamedText());
            return ExitBusTrouble;
        }
        return runService(programPath, makeHidOs, std::get<LauncherChoice>(choice).only,
                          serve.idleExit);
    }

    int operator()(const WatchCi &watch) const { return window.watch(watch); }

    // Only the timed form's faults may show a box: any other fault ends here, display or not.
    int operator()(const ArgumentError &) const
    {
        const ArgumentRefusal refusal = *CheckArguments(invocation);
        if (refusal.boxText)
            return window.argumentError(refusal);
        for (const std::string &line : refusal.lines)
            sayOnStderr(line);
        return ExitArgumentError;
    }

    int operator()(const ActionChain &chain) const
    {
        // The launcher is chosen, then the chain made ready from the settings, before anything
        // starts, so a bad file, a choice that is none or an unknown target sends nothing and
        // needs no display.
        // The settings file is read once, for the choice and the chain alike.
        const auto read = readKnownPositionsFile(QProcessEnvironment::systemEnvironment());
        const auto choice = chainLauncher(chain, read, makeHidOs);
        if (const auto *failure = std::get_if<ActionSetupFailure>(&choice)) {
            sayOnStderr(failure->line);
            return failure->status;
        }
        const LauncherChoice &launcher = std::get<LauncherChoice>(choice);
        auto setup = prepareActions(chain, read, launcher.pick);
        if (const auto *failure = std::get_if<ActionSetupFailure>(&setup)) {
            sayOnStderr(failure->line);
            return failure->status;
        }
        ActionSetup &actions = std::get<ActionSetup>(setup);
        actions.only = launcher.only;
        if (onlyShowsTargets(actions.actions))
            return showTargetsAlone(chain, std::get<KnownPositionsFile>(read), makeHidOs);
        // The korvanel that serves the session bus alone drives the launcher: the chain waits
        // its turn there rather than finding the launcher in use.
        if (window.handOver) {
            if (const std::optional<int> handed = handOffChain(actions))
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
    // Rules QT_LOGGING_RULES gives still win over these.
    if (debugAsked(invocation))
        QLoggingCategory::setFilterRules(QString::fromLatin1(DebugLoggingRules));
    return std::visit(Dispatch{args, invocation, argv[0], makeHidOs, window}, invocation);
}

bool alwaysNeedsWindow(const Invocation &invocation)
{
    const auto *error = std::get_if<ArgumentError>(&invocation);
    return (error && error->ofTimedForm()) || std::holds_alternative<ScriptedRun>(invocation) ||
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
        finishStderrLines(StderrFlushBound);
        endAsSignal(endingSignal);
    }
    return status;
}

} // namespace korvanel
