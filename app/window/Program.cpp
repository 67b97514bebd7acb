#include "Program.h"

#include "Dispatch.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Platform.h"
#include "RunWindow.h"
#include "StderrLines.h"
#include "WindowExec.h"

#include <QString>

namespace korvanel {

namespace {

// Starts Qt for a run of `kind`, then `run` on it. A platform that cannot start ends the run
// with its own status; its line has been said.
template <typename Run> int onPlatform(RunKind kind, const char *programPath, const Run &run)
{
    Platform platform(kind, programPath);
    if (!platform.started())
        return platform.exitStatus();
    return run(platform);
}

WindowRuns inProcess(char **argv, const MakeHidOs &makeHidOs)
{
    const char *programPath = argv[0];
    WindowRuns runs;
    // The watch is korvanel-watch's, here as from korvanel.
    runs.watch = [argv](const WatchCi &) { return startWatch(argv); };
    runs.argumentError = [programPath](const ArgumentRefusal &refusal) {
        for (const std::string &line : refusal.lines)
            sayOnStderr(line);
        return onPlatform(
            RunKind::ArgumentError, programPath, [&refusal](const Platform &platform) {
                // A box nobody can see would wait for ever.
                if (platform.onScreen())
                    showArgumentError(QString::fromStdString(refusal.boxText.value_or("")));
                return ExitArgumentError;
            });
    };
    // Like a scripted run, a chain shows the window where it can.
    runs.chain = [programPath, &makeHidOs](const ActionSetup &actions) {
        return onPlatform(RunKind::Scripted, programPath,
                          [&](const Platform &) { return runActions(actions, makeHidOs()); });
    };
    runs.window = [programPath, &makeHidOs](const ScriptedRun *run) {
        const RunKind kind = run ? RunKind::Scripted : RunKind::Interactive;
        return onPlatform(kind, programPath, [&](const Platform &) {
            return runWindow(run ? std::optional<ScriptedRun>(*run) : std::nullopt, makeHidOs());
        });
    };
    return runs;
}

} // namespace

int runProgram(int argc, char **argv, const MakeHidOs &makeHidOs)
{
    return dispatchProgram(argc, argv, makeHidOs, inProcess(argv, makeHidOs));
}

int programMain(int argc, char **argv, const MakeHidOs &makeHidOs,
                const std::function<void()> &beforeEnd)
{
    return processMain([&] { return runProgram(argc, argv, makeHidOs); }, beforeEnd);
}

int windowMain(int argc, char **argv, const MakeHidOs &makeHidOs)
{
    return processMain([&] {
        WindowRuns runs = inProcess(argv, makeHidOs);
        runs.handOver = false;
        return dispatchProgram(argc, argv, makeHidOs, runs);
    });
}

} // namespace korvanel
